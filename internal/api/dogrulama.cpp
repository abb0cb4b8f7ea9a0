#include "internal/api/dogrulama.hpp"

#include <charconv>
#include <system_error>

#include "internal/api/fiyat.hpp"
#include "internal/api/ip_adresi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::api {

Sonuclu<int> portCoz(std::int32_t port) {
  if (port == 0) return kVarsayilanPort;
  if (port < 1 || port > 65535) return hataDon(kPortAraligi);
  return static_cast<int>(port);
}

Sonuclu<int> portMetin(std::string_view metin) {
  metin = kirp(metin);
  if (metin.empty()) return kVarsayilanPort;
  // from_chars takes a minus sign but not a plus sign.
  const bool arti = metin.front() == '+';
  if (arti) metin.remove_prefix(1);
  if (metin.empty() || (arti && metin.front() == '-')) return hataDon(kPortAraligi);
  std::int32_t deger = 0;
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
  if (hata != std::errc() || son != metin.data() + metin.size()) return hataDon(kPortAraligi);
  return portCoz(deger);
}

Sonuclu<TeraziAdresi> adres(std::string_view ip, std::int32_t port) {
  ip = kirp(ip);
  if (ip.empty()) return hataDon(kIpZorunlu);
  auto noktali = ipv4Metni(ip);
  if (!noktali) return hataDon(kGecersizIPv4);
  auto gecerliPort = portCoz(port);
  if (!gecerliPort) return hataDon(gecerliPort.error());
  return TeraziAdresi{std::move(*noktali), *gecerliPort};
}

Sonuclu<model::Urun> hazirlaUrun(const urunIstek& istek) {
  const std::string_view pluNo = kirp(istek.PluNo);
  if (pluNo.empty()) return hataDon(kPluNoZorunlu);
  auto fiyat = fiyatYazi(istek.Fiyat);
  if (!fiyat) return hataDon(fiyat.error());
  const std::int32_t birim = istek.BirimNo == 0 ? 3 : istek.BirimNo;
  std::string etiketFlag(kirp(istek.EtiketFlag));
  if (etiketFlag.empty()) etiketFlag = birim == 3 ? "27" : "28";

  model::Urun urun;
  urun.PluNo = std::string(pluNo);
  urun.IndeksNo = std::string(kirp(istek.IndeksNo));
  urun.Barkod = istek.Barkod;
  urun.Ad = istek.Ad;
  urun.Fiyat = std::move(*fiyat);
  urun.BirimNo = birim;
  urun.GrupNo = istek.GrupNo;
  urun.EtiketFormatNo = istek.EtiketFormatNo;
  urun.BarkodFormatNo = istek.BarkodFormatNo;
  urun.EtiketFlag = std::move(etiketFlag);
  urun.RafOmruGun = istek.RafOmruGun;
  return urun;
}

std::string yaDa(std::string_view a, std::string_view b) {
  return std::string(bosMu(a) ? b : a);
}

}  // namespace varnik::api
