/*
 * Serves the scale record in two stages. A handler first reads the address and filter from the
 * request and answers a bad one at once; a good one becomes a job for depodan, which asks `ayna`
 * and answers from its callback. Each branch of a callback ends in one call of `yanitla`. The
 * handlers hold `ayna` by reference, so it must outlive `rotalar`.
 */
#include "internal/api/ayna_rotalari.hpp"

#include <string>
#include <string_view>

#include "internal/api/terazi_sorgusu.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/yanit.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/ortak/metin.hpp"
#include "internal/ortak/zaman.hpp"

namespace varnik::api {
namespace {

// The scale of "/v1/teraziler/{ip}:{port}/urunler", escapes undone.
Sonuclu<istek::TeraziAdresi> teraziYoldan(const http::HttpIstek& istek) {
  const auto yol = http::hedefAyir(istek.hedef).yol;
  constexpr std::string_view bas = "/v1/teraziler/";
  const auto parca = yol.substr(bas.size(), yol.rfind('/') - bas.size());
  // Decoded only after the cut, so an escaped slash inside the segment cannot move its end.
  const auto cozulen = http::yuzdeCoz(parca, false);
  if (!cozulen) return hataDon(kGecersizTeraziSuzgeci);
  return teraziMetni(*cozulen);
}

Sonuclu<model::KayitFiltresi> filtreCoz(std::string_view sorgu) {
  model::KayitFiltresi f;
  // A blank pluNo counts as not given and sets no filter, while a bad limit refuses the whole
  // request.
  if (const std::string p = http::sorguDegeri(sorgu, "pluNo"); !bosMu(p)) f.pluNo = std::string(kirp(p));
  auto sinir = listeSiniri(sorgu);
  if (!sinir) return hataDon(sinir.error());
  f.limit = *sinir;
  return f;
}

http::HttpYanit yazKaydiYok() { return yazJSON(404, hataGovde{false, kTeraziKaydiYok}); }

// Adds a member to an object that the caller has opened and must close. A time that is not known
// is left out, not written as null.
void terazileriYaz(JsonYazici& y, const std::vector<model::TeraziKaydi>& teraziler) {
  y.ac("teraziler", '[');
  for (const auto& t : teraziler) {
    y.ac().metin("terazi", t.terazi).sayi("urunSayisi", t.urunSayisi);
    if (t.sonGonderim) y.metin("sonGonderim", yerelZaman(*t.sonGonderim));
    if (t.sonSilme) y.metin("sonSilme", yerelZaman(*t.sonSilme));
    y.kapat();
  }
  y.kapat(']');
}

}  // namespace

void teraziKaydiYaz(JsonYazici& y, const Sonuclu<std::vector<model::TeraziKaydi>>& teraziler) {
  y.ac("teraziKaydi");
  if (teraziler) {
    terazileriYaz(y, *teraziler);
  } else {
    // A failed read becomes a member of this object, so the rest of the status answer can still be
    // given.
    y.metin("hata", teraziler.error().metin());
  }
  y.kapat();
}

void aynaRotalariniEkle(http::Rotalar& rotalar, model::Ayna& ayna) {
  rotalar.ekle("GET /v1/teraziler", [&ayna](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    return depodan([&ayna](http::SonrakiYanit::Yanitla yanitla) {
      ayna.teraziler([yanitla = std::move(yanitla)](Sonuclu<std::vector<model::TeraziKaydi>> teraziler) {
        if (!teraziler) return yanitla(yazServisHazirDegil(teraziler.error()));
        JsonYazici y;
        y.ac();
        terazileriYaz(y, *teraziler);
        yanitla(jsonYaniti(200, y.kapat().bitir()));
      });
    });
  });
  rotalar.ekle("GET /v1/teraziler/{}/urunler",
               [&ayna](http::HttpIstek& istek, std::string_view sorgu) -> http::Yonlendirme {
                 auto hedef = teraziYoldan(istek);
                 if (!hedef) return yazHata(hedef.error().metin());
                 auto filtre = filtreCoz(sorgu);
                 if (!filtre) return yazHata(filtre.error().metin());
                 // The job owns the address and the filter, because it can run after the handler
                 // has returned.
                 return depodan([&ayna, hedef = std::move(*hedef),
                                  filtre = std::move(*filtre)](http::SonrakiYanit::Yanitla yanitla) {
                   const std::string terazi = teraziAdi(hedef.ip, hedef.port);
                   ayna.urunler(hedef.ip, hedef.port, filtre,
                                [yanitla = std::move(yanitla),
                                 terazi](Sonuclu<std::optional<std::vector<model::KayitliUrun>>> urunler) {
                                  // Three outcomes stay apart: a store error is 503, an empty
                                  // optional is 404 (no record of this scale), and an empty list
                                  // is a 200 with "urunler":[].
                                  if (!urunler) return yanitla(yazServisHazirDegil(urunler.error()));
                                  if (!*urunler) return yanitla(yazKaydiYok());
                                  JsonYazici y;
                                  y.ac().metin("terazi", terazi).ac("urunler", '[');
                                  for (const auto& u : **urunler) {
                                    y.ac().json("urun", u.alanlarJson).metin("teslimZamani", yerelZaman(u.teslimZamani));
                                    if (u.isNo) y.metin("isNo", *u.isNo);
                                    y.kapat();
                                  }
                                  y.kapat(']').kapat();
                                  yanitla(jsonYaniti(200, y.bitir()));
                                });
                 });
               });
  rotalar.ekle("DELETE /v1/teraziler/{}/urunler",
               [&ayna](http::HttpIstek& istek, std::string_view) -> http::Yonlendirme {
                 auto hedef = teraziYoldan(istek);
                 if (!hedef) return yazHata(hedef.error().metin());
                 return depodan([&ayna, hedef = std::move(*hedef)](http::SonrakiYanit::Yanitla yanitla) {
                   ayna.unut(hedef.ip, hedef.port, [yanitla = std::move(yanitla)](Sonuclu<bool> unutuldu) {
                     if (!unutuldu) return yanitla(yazServisHazirDegil(unutuldu.error()));
                     // A successful result holding false means there was nothing to forget, which
                     // is a 404 and not a store error.
                     if (!*unutuldu) return yanitla(yazKaydiYok());
                     yanitla(jsonYaniti(200, JsonYazici().ac().mantiksal("basarili", true).kapat().bitir()));
                   });
                 });
               });
}

}  // namespace varnik::api
