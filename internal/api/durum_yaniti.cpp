/*
 * Writes a snapshot of the bridge as one JSON object, section by section in a fixed order. It
 * works from values passed in, apart from the agent's state, which it asks for through a callback
 * in `kopru`. Optional parts are left out entirely when absent, not written as null. Each `ac`
 * needs its `kapat` with the matching bracket before `bitir` takes the text.
 */
#include "internal/api/durum_yaniti.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "internal/api/ayna_rotalari.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/teslim_rotalari.hpp"
#include "internal/ortak/zaman.hpp"

namespace varnik::api {
const char* ajanAdi(model::AjanDurumu durum) {
  switch (durum) {
    case model::AjanDurumu::Calisiyor: return "calisiyor";
    case model::AjanDurumu::Olusturuldu: return "olusturuldu";
    // Leads to the return below, which also answers for a value outside the enumeration.
    case model::AjanDurumu::Yok: break;
  }
  return "yok";
}

http::HttpYanit yazDurum(const model::KopruBilgisi& kopru, const IslemKaydi::Goruntu& islemler,
                         const std::vector<RetSatiri>& retler, std::chrono::steady_clock::time_point simdi,
                         const std::optional<model::TeslimOzeti>& teslimler,
                         const std::optional<Sonuclu<std::vector<model::TeraziKaydi>>>& teraziKaydi) {
  // A start later than `simdi` gives zero, not a negative running time. The cast to seconds below
  // cuts the fraction off, so 90.7 s is written as 90.
  const auto calisma = std::max(std::chrono::steady_clock::duration::zero(), simdi - kopru.baslangicAni);
  const auto ajan = kopru.ajanDurumu ? kopru.ajanDurumu() : model::AjanDurumu::Yok;

  JsonYazici y;
  y.ac()
      .metin("surum", kopru.surum)
      .metin("baslangic", yerelZaman(kopru.baslangic))
      .sayi("calismaSuresiSn", std::chrono::duration_cast<std::chrono::seconds>(calisma).count());
  y.ac("kutuphane").metin("yol", kopru.kutuphaneYolu);
  // This "surum" is the library's, nested in "kutuphane", and does not clash with the program's
  // own above.
  if (kopru.kutuphaneSurumu) y.metin("surum", *kopru.kutuphaneSurumu);
  y.kapat();
  y.metin("ajan", ajanAdi(ajan)).metin("kodSayfasi", kopru.kodSayfasi);
  // Written only when set, so that without the settings the answer is what it always was.
  if (kopru.anahtarGerekli) y.mantiksal("anahtarGerekli", true);
  if (!kopru.izinliKokenler.empty()) {
    y.ac("izinliKokenler", '[');
    for (const auto& k : kopru.izinliKokenler) y.ogeMetin(k);
    y.kapat(']');
  }
  // The keys come from `sonucAdi`, as does each operation's "sonuc" below, so the counts and the
  // rows use the same words.
  y.ac("islemler")
      .sayi("toplam", islemler.toplam)
      .sayi(sonucAdi(IslemSonucu::Basarili), islemler.basarili)
      .sayi(sonucAdi(IslemSonucu::Basarisiz), islemler.basarisiz)
      .sayi(sonucAdi(IslemSonucu::HazirDegil), islemler.hazirDegil)
      .kapat();
  // Stands outside "islemler" because waiting requests are not part of "toplam" until they are
  // answered.
  y.sayi("bekleyen", islemler.bekleyen);
  y.ac("sonIslemler", '[');
  for (const IslemSatiri& s : islemler.sonIslemler) {
    y.ac().metin("zaman", yerelZaman(s.zaman)).metin("islem", islemAdi(s.islem)).metin("terazi", s.terazi);
    if (s.urunSayisi) y.sayi("urunSayisi", *s.urunSayisi);
    y.sayi("durum", s.durum);
    // A 502 is written as "basarisiz"; a status that maps to no outcome leaves the key out, while
    // "durum" still shows the number.
    if (const auto sonuc = islemSonucu(s.durum)) y.metin("sonuc", sonucAdi(*sonuc));
    y.sayi("sureMs", s.sure.count()).metin("mesaj", s.mesaj).kapat();
  }
  y.kapat(']');
  y.ac("sonReddedilenler", '[');
  for (const RetSatiri& r : retler) {
    y.ac()
        .metin("zaman", yerelZaman(r.zaman))
        .metin("yontem", r.yontem)
        .metin("yol", r.yol)
        .metin("istemci", r.istemci)
        .sayi("durum", r.durum)
        .metin("hataMesaji", r.hataMesaji)
        .metin("ayrinti", r.ayrinti)
        .kapat();
  }
  y.kapat(']');
  if (teslimler) teslimOzetiYaz(y, *teslimler);
  // Tests only whether there is a record: a read that failed still enters here, and its error goes
  // to the writer.
  if (teraziKaydi) teraziKaydiYaz(y, *teraziKaydi);
  y.kapat();

  return jsonYaniti(200, y.bitir());
}

}  // namespace varnik::api
