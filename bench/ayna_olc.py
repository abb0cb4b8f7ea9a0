#!/usr/bin/env python3
"""The scales' record in scripts/bench, measured through the real program on 127.0.0.1.

  ayna_olc.py degisen KOPRU_PORT SIM_PORT
      With a scale that takes 2 ms per product: a list of 5,000 of which 50 changed, sent
      with "Prefer: yalnizca-degisenler", against the 50 alone, alternately; and once the
      whole list without the preference, as a bridge without the record sends it.
  ayna_olc.py ek KAYITLI_PORT KAYITSIZ_PORT SIM_PORT KAPALI_PORT [TUR [ETIKET]]
      The same synchronous send of 1,000 products and the same 202 of a stored one, through
      a bridge keeping the record and one without it, alternately, TUR rounds (15); ETIKET
      names the scale in the figures.

Each prints "TABLO<TAB>figure<TAB>value<TAB>target<TAB>met" lines. Times are medians of
wall-clock request times (time.monotonic), so noise never favours one side. With
VARNIK_BENCH_KISA=1, few rounds. The exit status is 1 when a part could not measure.
"""

import http.client
import json
import os
import statistics
import sys
import time


def govde(port, n, fiyatlar=None, sadece=None):
    fiyatlar = fiyatlar or {}
    nolar = sadece if sadece is not None else range(1, n + 1)
    urunler = [{"pluNo": str(i), "ad": f"Kaşar ığdır {i}", "fiyat": fiyatlar.get(i, "1.50")} for i in nolar]
    return json.dumps({"ip": "127.0.0.1", "port": port, "urunler": urunler}, ensure_ascii=False).encode()


def gonder(port, veri, basliklar=None):
    """(seconds, status, body) of one POST /v1/terazi/urunler."""
    b = {"Content-Type": "application/json"}
    b.update(basliklar or {})
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    bas = time.monotonic()
    c.request("POST", "/v1/terazi/urunler", body=veri, headers=b)
    y = c.getresponse()
    metin = y.read()
    sure = time.monotonic() - bas
    c.close()
    return sure, y.status, metin


KISA = os.environ.get("VARNIK_BENCH_KISA") == "1"


def tablo(olcu, deger, hedef="-", tuttu="-"):
    print(f"TABLO\t{olcu}\t{deger}\t{hedef}\t{tuttu}", flush=True)


def karsila(x, hedef):
    return "met" if x <= hedef else "missed"


def degisen(kopru, sim):
    n, degisenSayisi, tur = 5000, 50, 2 if KISA else 7
    degisenler = list(range(97, 97 + degisenSayisi * 97, 97))[:degisenSayisi]
    # Two versions of the 50, so every round really changes them.
    surumler = [{i: f"{2 + k}.{i % 100:02d}" for i in degisenler} for k in range(2)]
    s, durum, metin = gonder(kopru, govde(sim, n))
    if durum != 200:
        tablo("record: the first whole send", f"HTTP {durum}", "-", "missed")
        return False
    tablo("record: the first whole list of 5,000 (scale at 2 ms per product)", f"{s:.2f} s")
    tercihli, yalniz = [], []
    # The list with its 50 at one price finds the record at the other, which the 50 alone
    # then put back, round after round.
    for _ in range(tur):
        s, durum, metin = gonder(kopru, govde(sim, n, surumler[0]), {"Prefer": "yalnizca-degisenler"})
        cevap = json.loads(metin)
        if durum != 200 or cevap.get("islenenKayitSayisi") != degisenSayisi:
            tablo("record: 5,000 with 50 changed, with the preference", f"HTTP {durum} {metin[:80]!r}", "-", "missed")
            return False
        tercihli.append(s)
        s, durum, _ = gonder(kopru, govde(sim, n, surumler[1], sadece=degisenler))
        yalniz.append(s)
    a, b = statistics.median(tercihli), statistics.median(yalniz)
    tablo("record: 5,000 with 50 changed, Prefer: yalnizca-degisenler (median)", f"{a * 1000:.0f} ms")
    tablo("record: the 50 alone (median)", f"{b * 1000:.0f} ms")
    x = a / b
    tablo("record: 5,000 with 50 changed with the preference / the 50 alone", f"{x:.2f}x", "<= 1.2x", karsila(x, 1.2))
    if not KISA:
        s, _, _ = gonder(kopru, govde(sim, n, surumler[0]))
        tablo("record: the same list without the preference (all sent) / the 50 alone", f"{s / b:.1f}x")
    return True


def ek(kayitli, kayitsiz, sim, kapali, tur=15, etiket=""):
    n = 1000
    if KISA:
        tur = min(tur, 3)
    liste = govde(sim, n)
    sureler = {kayitli: [], kayitsiz: []}
    kabuller = {kayitli: [], kayitsiz: []}
    for port in (kayitli, kayitsiz):  # warm: agent started, the record's scale known
        gonder(port, liste)
    for r in range(tur):
        # Every round a price moves, so the record writes what a nightly list makes it write.
        veri = govde(sim, n, {1 + r: f"{3 + r}.00"})
        kabul = govde(kapali, n, {1 + r: f"{3 + r}.00"})
        for port in ((kayitli, kayitsiz) if r % 2 == 0 else (kayitsiz, kayitli)):
            s, durum, _ = gonder(port, veri)
            if durum != 200:
                tablo("record: synchronous send of 1,000", f"HTTP {durum}", "-", "missed")
                return False
            sureler[port].append(s)
            s, durum, _ = gonder(port, kabul, {"Prefer": "respond-async"})
            if durum != 202:
                tablo("record: 202 of 1,000", f"HTTP {durum}", "-", "missed")
                return False
            kabuller[port].append(s)
    a, b = statistics.median(sureler[kayitli]), statistics.median(sureler[kayitsiz])
    tablo(f"record: synchronous send of 1,000{etiket}, with the record (median)", f"{a * 1000:.1f} ms")
    tablo(f"record: synchronous send of 1,000{etiket}, without it (median)", f"{b * 1000:.1f} ms")
    tablo(f"record: synchronous send of 1,000{etiket}, with / without", f"{a / b:.2f}x", "<= 1.1x", karsila(a / b, 1.1))
    if etiket:
        return True  # the 202 never waits for a scale: once is enough
    a, b = statistics.median(kabuller[kayitli]), statistics.median(kabuller[kayitsiz])
    tablo(f"record: 202 of a stored send of 1,000{etiket}, with / without", f"{a / b:.2f}x", "<= 1.1x",
          karsila(a / b, 1.1))
    return True


def main(args):
    if args[:1] == ["degisen"] and len(args) == 3:
        olctu = degisen(int(args[1]), int(args[2]))
    elif args[:1] == ["ek"] and len(args) in (5, 6, 7):
        olctu = ek(*map(int, args[1:6]), *args[6:7])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0 if olctu else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
