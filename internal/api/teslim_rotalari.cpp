/*
 * Answers for stored jobs: listing, showing and cancelling them, accepting a new one, and summing
 * them up for the status. Each route handler takes what it needs from the request at once and
 * wraps the store call with depodan; the store's callback then passes its result through
 * listeYaniti, isYaniti or iptalYaniti, which choose the status and the body. isYaz gives a job
 * the same JSON form in all three. The handlers keep a reference to the Teslimat, so it must
 * outlive the routes and the work they have handed over.
 */
#include "internal/api/teslim_rotalari.hpp"

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "internal/istek/dogrulama.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/terazi_sorgusu.hpp"
#include "internal/istek/tercih.hpp"
#include "internal/api/yanit.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/ortak/zaman.hpp"

namespace varnik::api {
namespace {

using model::TeslimDurumu;

constexpr std::string_view kIslerYolu = "/v1/isler";

// These names are both written in answers and accepted by the "durum" filter, so changing one
// changes both. The return after the switch serves only a value outside the listed states.
const char* durumAdi(TeslimDurumu d) {
  switch (d) {
    case TeslimDurumu::Bekliyor: return "bekliyor";
    case TeslimDurumu::Calisiyor: return "calisiyor";
    case TeslimDurumu::Tamamlandi: return "tamamlandi";
    case TeslimDurumu::Basarisiz: return "basarisiz";
    case TeslimDurumu::Iptal: return "iptal";
  }
  return "bekliyor";
}

std::optional<TeslimDurumu> durumCoz(std::string_view ad) {
  // Matching goes through durumAdi, exactly and with case. A new state must be added to this list
  // too, or the filter refuses its name.
  for (const auto d : {TeslimDurumu::Bekliyor, TeslimDurumu::Calisiyor, TeslimDurumu::Tamamlandi,
                       TeslimDurumu::Basarisiz, TeslimDurumu::Iptal}) {
    if (ad == durumAdi(d)) return d;
  }
  return std::nullopt;
}

void isYaz(JsonYazici& y, const model::TeslimIsi& is) {
  // Opens an object without a name, so the writer must stand at the root or inside an array.
  // Optional values that are not set leave their key out instead of writing null.
  y.ac()
      .metin("isNo", is.isNo)
      .metin("islem", is.islem == model::TeslimIslemi::TumunuSil ? "tumunuSil" : "urunGonder")
      .metin("terazi", is.terazi);
  if (is.urunSayisi) y.sayi("urunSayisi", *is.urunSayisi);
  y.metin("durum", durumAdi(is.durum)).metin("kabul", yerelZaman(is.kabul)).sayi("denemeSayisi", is.denemeSayisi);
  if (is.sonDeneme) y.metin("sonDeneme", yerelZaman(*is.sonDeneme));
  if (is.sonrakiDeneme) y.metin("sonrakiDeneme", yerelZaman(*is.sonrakiDeneme));
  if (is.bitis) y.metin("bitis", yerelZaman(*is.bitis));
  if (is.sonuc) {
    y.ac("sonuc");
    if (is.sonuc->durum) y.sayi("durum", *is.sonuc->durum);
    if (!is.sonuc->hataMesaji.empty()) y.metin("hataMesaji", is.sonuc->hataMesaji);
    if (is.sonuc->islenenKayitSayisi) y.sayi("islenenKayitSayisi", *is.sonuc->islenenKayitSayisi);
    if (is.sonuc->atlananKayitSayisi) y.sayi("atlananKayitSayisi", *is.sonuc->atlananKayitSayisi);
    y.kapat();
  }
  y.kapat();
}

http::HttpYanit yazIs(unsigned durum, const model::TeslimIsi& is) {
  JsonYazici y;
  isYaz(y, is);
  return jsonYaniti(durum, y.bitir());
}

http::HttpYanit yazHataDurumu(unsigned durum, std::string_view mesaj) {
  return yazJSON(durum, hataGovde{false, std::string(mesaj)});
}

// The last segment of "/v1/isler/{isNo}", escapes undone.
std::string isNoYoldan(const http::HttpIstek& istek) {
  const auto yol = http::hedefAyir(istek.hedef).yol;
  // The segment is cut before its escapes are undone, so an encoded slash stays part of the
  // number: "/v1/isler/a%2Fb" gives "a/b", not "b". An escape that cannot be undone gives an empty
  // number, which goes to the store like any other.
  const auto parca = yol.substr(yol.rfind('/') + 1);
  return http::yuzdeCoz(parca, false).value_or(std::string());
}

Sonuclu<model::IsFiltresi> filtreCoz(std::string_view sorgu) {
  model::IsFiltresi f;
  // "durum=" and "limit=" name no state and no number: refused like any other that is not one.
  if (const auto d = http::sorguParametresi(sorgu, "durum")) {
    f.durum = durumCoz(*d);
    if (!f.durum) return hataDon(kGecersizDurumSuzgeci);
  }
  // An empty "terazi=" counts as no filter, unlike an empty "durum=".
  if (const std::string t = http::sorguDegeri(sorgu, "terazi"); !t.empty()) {
    auto hedef = teraziMetni(t);
    if (!hedef) return hataDon(hedef.error());
    // The name is built again from the parsed address and port, so the filter does not depend on
    // how the client spelled them.
    f.terazi = teraziAdi(hedef->ip, hedef->port);
  }
  auto sinir = listeSiniri(sorgu);
  if (!sinir) return hataDon(sinir.error());
  f.limit = *sinir;
  return f;
}

}  // namespace

http::HttpYanit yazKabul(const model::TeslimKabulu& kabul, bool yalnizcaDegisenler) {
  // A conflict leaves before a job number is written: the 409 names no job and has no Location.
  if (kabul.tur == model::TeslimKabulu::Tur::Cakisma) return yazHataDurumu(409, kAnahtarCakismasi);
  JsonYazici y;
  y.ac().mantiksal("basarili", true).metin("isNo", kabul.isNo).metin("durum", durumAdi(kabul.durum)).kapat();
  http::HttpYanit yanit = jsonYaniti(202, y.bitir());
  yanit.basliklar.push_back({"Location", std::string(kIslerYolu) + "/" + kabul.isNo});
  yanit.basliklar.push_back(
      {"Preference-Applied", yalnizcaDegisenler ? std::string(istek::kEszamansiz) + ", " + std::string(istek::kYalnizcaDegisenler)
                                                : std::string(istek::kEszamansiz)});
  return yanit;
}

namespace {

// The summary's moments change only when the jobs do, while the status is asked for many
// times a second: each thread keeps the last few it wrote, so an answer does not take
// the C library's time-zone lock for each of them.
const std::string& ozetZamani(model::Zaman an) {
  struct Kayit {
    model::Zaman an;
    std::string metin;
  };
  constexpr std::size_t kBoy = 8;
  thread_local std::array<Kayit, kBoy> onbellek{};
  thread_local std::size_t siradaki = 0;
  // Moments within the same second share one entry and one text.
  const auto saniye = std::chrono::floor<std::chrono::seconds>(an);
  // An empty text marks a slot not used yet; without that check, a fresh slot's default moment
  // could match and give back an empty string.
  for (const Kayit& k : onbellek)
    if (!k.metin.empty() && k.an == saniye) return k.metin;
  // The slots are filled in a ring, so the ninth new second overwrites the first. The returned
  // reference points into this table and its text changes when its slot is reused, so it is for
  // immediate use, not for keeping.
  Kayit& yeni = onbellek[siradaki++ % kBoy];
  yeni.an = saniye;
  yeni.metin = yerelZaman(an);
  return yeni.metin;
}

}  // namespace

void teslimOzetiYaz(JsonYazici& y, const model::TeslimOzeti& ozet) {
  // Writes a named member, so the caller must have an object open and close it afterwards.
  y.ac("teslimler");
  // Unknown while the store cannot be read: none, rather than a count of nothing.
  if (ozet.bekleyen) {
    y.sayi("bekleyen", *ozet.bekleyen);
  } else {
    y.bos("bekleyen");
  }
  y.sayi("basarisiz", ozet.basarisiz);
  if (ozet.enEskiBekleyen) y.metin("enEskiBekleyen", ozetZamani(*ozet.enEskiBekleyen));
  if (ozet.depoHatasi) y.metin("depoHatasi", *ozet.depoHatasi);
  y.ac("teraziler", '[');
  for (const auto& t : ozet.teraziler) {
    y.ac().metin("terazi", t.terazi).sayi("bekleyen", t.bekleyen);
    if (t.enEski) y.metin("enEski", ozetZamani(*t.enEski));
    if (t.sonrakiDeneme) y.metin("sonrakiDeneme", ozetZamani(*t.sonrakiDeneme));
    if (!t.sonMesaj.empty()) y.metin("sonMesaj", t.sonMesaj);
    y.sayi("basarisiz", t.basarisiz).kapat();
  }
  y.kapat(']').kapat();
}

namespace {

http::HttpYanit listeYaniti(const Sonuclu<std::vector<model::TeslimIsi>>& isler) {
  if (!isler) return yazServisHazirDegil(isler.error());
  JsonYazici y;
  y.ac().ac("isler", '[');
  for (const auto& is : *isler) isYaz(y, is);
  y.kapat(']').kapat();
  return jsonYaniti(200, y.bitir());
}

http::HttpYanit isYaniti(const Sonuclu<std::optional<model::TeslimIsi>>& is) {
  // Two levels are told apart: an error means the store could not answer (503), while an empty
  // optional means it answered that there is no such job (404).
  if (!is) return yazServisHazirDegil(is.error());
  if (!*is) return yazHataDurumu(404, kIsBulunamadi);
  return yazIs(200, **is);
}

http::HttpYanit iptalYaniti(const Sonuclu<model::TeslimIptali>& iptal) {
  if (!iptal) return yazServisHazirDegil(iptal.error());
  switch (iptal->tur) {
    case model::TeslimIptali::Tur::Bulunamadi: return yazHataDurumu(404, kIsBulunamadi);
    case model::TeslimIptali::Tur::Olmaz: return yazHataDurumu(409, kIsIptalEdilemez);
    case model::TeslimIptali::Tur::Iptal: break;
  }
  // Only a carried out cancellation gets here, so the job is read from the result in that case
  // alone.
  return yazIs(200, *iptal->is);
}

}  // namespace

void isRotalariniEkle(http::Rotalar& rotalar, model::Teslimat& teslim) {
  rotalar.ekle("GET /v1/isler", [&teslim](http::HttpIstek&, std::string_view sorgu) -> http::Yonlendirme {
    auto filtre = filtreCoz(sorgu);
    if (!filtre) return yazHata(filtre.error().metin());
    // The filter moves into the deferred work, which may run after this handler has returned; a
    // bad one was answered with 400 above without reaching the store.
    return depodan([&teslim, filtre = std::move(*filtre)](http::SonrakiYanit::Yanitla yanitla) {
      teslim.listele(filtre, [yanitla = std::move(yanitla)](Sonuclu<std::vector<model::TeslimIsi>> isler) {
        yanitla(listeYaniti(isler));
      });
    });
  });
  rotalar.ekle("GET /v1/isler/{}", [&teslim](http::HttpIstek& istek, std::string_view) -> http::Yonlendirme {
    // The number is taken out now, as a string of its own, so the deferred work holds nothing of
    // the request.
    return depodan([&teslim, isNo = isNoYoldan(istek)](http::SonrakiYanit::Yanitla yanitla) {
      teslim.getir(isNo, [yanitla = std::move(yanitla)](Sonuclu<std::optional<model::TeslimIsi>> is) {
        yanitla(isYaniti(is));
      });
    });
  });
  rotalar.ekle("DELETE /v1/isler/{}", [&teslim](http::HttpIstek& istek, std::string_view) -> http::Yonlendirme {
    return depodan([&teslim, isNo = isNoYoldan(istek)](http::SonrakiYanit::Yanitla yanitla) {
      teslim.iptalEt(isNo, [yanitla = std::move(yanitla)](Sonuclu<model::TeslimIptali> iptal) {
        yanitla(iptalYaniti(iptal));
      });
    });
  });
}

}  // namespace varnik::api
