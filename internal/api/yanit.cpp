/*
 * Maps outcomes to HTTP answers with a JSON body, nearly all through one error body whose first
 * field is false. For scale operations three cases are kept apart: an error value gives 503, a
 * result that reports failure gives 502, and a success gives 200.
 */
#include "internal/api/yanit.hpp"

#include <string>

#include "internal/istek/dogrulama.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/istek/tercih.hpp"

namespace varnik::api {
using model::servisHazirDegil;

http::HttpYanit yazHata(std::string_view mesaj) {
  return yazJSON(400, hataGovde{false, std::string(mesaj)});
}

http::HttpYanit yazGovdeHatasi(const istek::GovdeHatasi& hata) {
  http::HttpYanit y = yazJSON(hata.durum, hataGovde{false, hata.mesaj, hata.ayrinti});
  // Headers are added after those yazJSON has set, which stay in place.
  y.basliklar.insert(y.basliklar.end(), hata.basliklar.begin(), hata.basliklar.end());
  return y;
}

http::HttpYanit yazSunucuReddi(const http::SunucuReddi& ret) {
  // The status passes through as it came; each one other than 431 gets the general message.
  return yazJSON(ret.durum, hataGovde{false, ret.durum == 431 ? kBasliklarCokBuyuk : kGecersizHttpIstegi, ret.ayrinti});
}

http::HttpYanit yazServisHazirDegil(const Hata& hata) {
  return yazJSON(503, hataGovde{false, servisHazirDegil(hata)});
}

http::HttpYanit yazRet(const erisim::Ret& ret) {
  http::HttpYanit y = yazJSON(ret.durum, hataGovde{false, ret.mesaj});
  y.basliklar.insert(y.basliklar.end(), ret.basliklar.begin(), ret.basliklar.end());
  return y;
}

http::HttpYanit yazBellekYetersiz() {
  // Needs no Hata from the caller: the text is joined from two constants.
  return yazJSON(503, hataGovde{false, std::string(kServisHazirDegil) + kBellekYetersiz});
}

http::HttpYanit yazSonuc(const Sonuclu<model::Sonuc>& sonuc) {
  if (!sonuc) return yazJSON(503, hataGovde{false, yanitMesaji(sonuc)});
  http::HttpYanit yanit =
      sonuc->Basarili
          ? yazJSON(200, sonucGovde{true, {}, sonuc->IslenenKayitSayisi, false, sonuc->AtlananKayitSayisi})
          : yazJSON(502, sonucGovde{false, yanitMesaji(sonuc), sonuc->IslenenKayitSayisi, false,
                                    sonuc->AtlananKayitSayisi});
  // Depends on the skipped count alone, so a 502 that has one carries the header too.
  if (sonuc->AtlananKayitSayisi) yanit.basliklar.push_back({"Preference-Applied", std::string(istek::kYalnizcaDegisenler)});
  return yanit;
}

http::HttpYanit yazBilgi(const Sonuclu<model::Bilgi>& bilgi) {
  // The error case must come first, as bilgi holds no value to read then.
  if (!bilgi) return yazJSON(503, hataGovde{false, yanitMesaji(bilgi)});
  if (bilgi->Basarili) return yazJSON(200, bilgiGovde{true, {}, bilgi->Ozet, bilgi->HamMetin});
  return yazJSON(502, bilgiGovde{false, yanitMesaji(bilgi), {}, {}});
}

}  // namespace varnik::api
