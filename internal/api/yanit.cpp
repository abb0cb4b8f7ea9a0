#include "internal/api/yanit.hpp"

#include <string>

#include "internal/api/dogrulama.hpp"
#include "internal/api/json_yaz.hpp"
#include "internal/api/kayitlar.hpp"
#include "internal/api/mesajlar.hpp"

namespace varnik::api {
namespace {

HttpYanit servisHazirDegil(const Hata& hata) {
  return yazJSON(503, hataGovde{false, std::string(kServisHazirDegil) + hata.metin()});
}

}  // namespace

HttpYanit yazHata(std::string_view mesaj) {
  return yazJSON(400, hataGovde{false, std::string(mesaj)});
}

HttpYanit yazBellekYetersiz() {
  return yazJSON(503, hataGovde{false, std::string(kServisHazirDegil) + kBellekYetersiz});
}

HttpYanit yazSonuc(const Sonuclu<model::Sonuc>& sonuc) {
  if (!sonuc) return servisHazirDegil(sonuc.error());
  if (sonuc->Basarili) return yazJSON(200, sonucGovde{true, {}, sonuc->IslenenKayitSayisi});
  return yazJSON(502, sonucGovde{false, yaDa(sonuc->HataMesaji, kTeraziBasarisiz),
                                 sonuc->IslenenKayitSayisi});
}

HttpYanit yazBilgi(const Sonuclu<model::Bilgi>& bilgi) {
  if (!bilgi) return servisHazirDegil(bilgi.error());
  if (bilgi->Basarili) return yazJSON(200, bilgiGovde{true, {}, bilgi->Ozet, bilgi->HamMetin});
  return yazJSON(502, bilgiGovde{false, yaDa(bilgi->HataMesaji, kTeraziBasarisiz), {}, {}});
}

}  // namespace varnik::api
