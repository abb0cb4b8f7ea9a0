#include "internal/api/yanit.hpp"

#include <string>

#include "internal/istek/dogrulama.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/ortak/alinti.hpp"

namespace varnik::api {
using model::servisHazirDegil;

http::HttpYanit yazHata(std::string_view mesaj) {
  return yazJSON(400, hataGovde{false, std::string(mesaj)});
}

http::HttpYanit yazGovdeHatasi(const istek::GovdeHatasi& hata) {
  http::HttpYanit y = yazJSON(hata.durum, hataGovde{false, hata.mesaj, hata.ayrinti});
  y.basliklar.insert(y.basliklar.end(), hata.basliklar.begin(), hata.basliklar.end());
  return y;
}

http::HttpYanit yazServisHazirDegil(const Hata& hata) {
  return yazJSON(503, hataGovde{false, servisHazirDegil(hata)});
}

http::HttpYanit yazBaskaSite() { return yazJSON(403, hataGovde{false, kBaskaSiteReddi}); }

http::HttpYanit yazTaninmayanSunucuAdi(std::string_view ad) {
  return yazJSON(403, hataGovde{false, std::string(kTaninmayanSunucuAdi) + alinti(ad)});
}

namespace {
http::HttpYanit anahtarReddi(const char* mesaj) {
  http::HttpYanit y = yazJSON(401, hataGovde{false, mesaj});
  y.basliklar.push_back({"WWW-Authenticate", "Bearer realm=\"varnik\""});
  return y;
}
}  // namespace

http::HttpYanit yazAnahtarGerekli() { return anahtarReddi(kAnahtarGerekli); }
http::HttpYanit yazAnahtarGecersiz() { return anahtarReddi(kAnahtarGecersiz); }

http::HttpYanit yazCokFazlaHataliAnahtar(std::chrono::seconds kalan) {
  http::HttpYanit y = yazJSON(429, hataGovde{false, kCokFazlaHataliAnahtar});
  y.basliklar.push_back({"Retry-After", std::to_string(kalan.count())});
  return y;
}

http::HttpYanit yazBellekYetersiz() {
  return yazJSON(503, hataGovde{false, std::string(kServisHazirDegil) + kBellekYetersiz});
}

http::HttpYanit yazSonuc(const Sonuclu<model::Sonuc>& sonuc) {
  if (!sonuc) return yazJSON(503, hataGovde{false, yanitMesaji(sonuc)});
  if (sonuc->Basarili) return yazJSON(200, sonucGovde{true, {}, sonuc->IslenenKayitSayisi});
  return yazJSON(502, sonucGovde{false, yanitMesaji(sonuc), sonuc->IslenenKayitSayisi});
}

http::HttpYanit yazBilgi(const Sonuclu<model::Bilgi>& bilgi) {
  if (!bilgi) return yazJSON(503, hataGovde{false, yanitMesaji(bilgi)});
  if (bilgi->Basarili) return yazJSON(200, bilgiGovde{true, {}, bilgi->Ozet, bilgi->HamMetin});
  return yazJSON(502, bilgiGovde{false, yanitMesaji(bilgi), {}, {}});
}

}  // namespace varnik::api
