"""A back office configured with a base address ending in "/" (http://127.0.0.1:<port>/),
as Python's requests sends from it: the send and the clear are redirected with 308 and
repeated with their method and body; the information query keeps its 301.
Arguments: the bridge's port, terazi-sim's port. Exit status 0 when every answer is right."""

import sys

try:
    import requests
except ImportError:
    print("requests yok")
    sys.exit(3)

kopru, terazi = sys.argv[1], int(sys.argv[2])
taban = f"http://127.0.0.1:{kopru}/"
adres = {"ip": "127.0.0.1", "port": terazi}
hatalar = []


def bekle(ad, yanit, onceki, durum, govde):
    gecmis = [r.status_code for r in yanit.history]
    if gecmis != onceki:
        hatalar.append(f"{ad}: redirects {gecmis}, expected {onceki}")
    if yanit.status_code != durum or yanit.json() != govde:
        hatalar.append(f"{ad}: {yanit.status_code} {yanit.text!r}")


urunler = [{"pluNo": "308", "ad": "Yönlendirilen Ürün", "fiyat": "1.5"}]
bekle("POST", requests.post(taban + "/v1/terazi/urunler", json={**adres, "urunler": urunler}, timeout=60),
      [308], 200, {"basarili": True, "islenenKayitSayisi": 1})
bekle("DELETE", requests.delete(taban + "/v1/terazi/urunler", json=adres, timeout=60),
      [308], 200, {"basarili": True, "islenenKayitSayisi": 0})
bekle("GET", requests.get(taban + "/v1/terazi/bilgi", params=adres, timeout=60), [301], 200,
      requests.get(f"http://127.0.0.1:{kopru}/v1/terazi/bilgi", params=adres, timeout=60).json())

for h in hatalar:
    print(h)
sys.exit(1 if hatalar else 0)
