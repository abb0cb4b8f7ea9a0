#include "internal/api/dogrulama.hpp"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "internal/api/fiyat.hpp"
#include "internal/api/ip_adresi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/model/varsayilan.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::api {
namespace {

// The trimmed text; the string itself when trimming leaves it as it is, so a request
// being consumed hands its buffer on.
template <class Metin>
std::string kirpilmis(Metin&& metin) {
  const std::string_view k = kirp(metin);
  if (k.size() == metin.size()) return std::string(std::forward<Metin>(metin));
  return std::string(k);
}

template <class Istek>
Sonuclu<model::Urun> hazirla(Istek&& istek) {
  std::string pluNo = kirpilmis(std::forward<Istek>(istek).PluNo);
  if (pluNo.empty()) return hataDon(kPluNoZorunlu);
  auto fiyat = fiyatYazi(istek.Fiyat);
  if (!fiyat) return hataDon(fiyat.error());
  const std::int32_t birim = model::birimVeyaVarsayilan(istek.BirimNo);
  std::string etiketFlag = kirpilmis(std::forward<Istek>(istek).EtiketFlag);
  if (etiketFlag.empty()) etiketFlag = model::etiketFlagVarsayilani(birim);

  model::Urun urun;
  urun.PluNo = std::move(pluNo);
  urun.IndeksNo = kirpilmis(std::forward<Istek>(istek).IndeksNo);
  urun.Barkod = std::forward<Istek>(istek).Barkod;
  urun.Ad = std::forward<Istek>(istek).Ad;
  urun.Fiyat = std::move(*fiyat);
  urun.BirimNo = birim;
  urun.GrupNo = istek.GrupNo;
  urun.EtiketFormatNo = istek.EtiketFormatNo;
  urun.BarkodFormatNo = istek.BarkodFormatNo;
  urun.EtiketFlag = std::move(etiketFlag);
  urun.RafOmruGun = istek.RafOmruGun;
  return urun;
}

}  // namespace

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

Sonuclu<model::Urun> hazirlaUrun(const urunIstek& istek) { return hazirla(istek); }

Sonuclu<model::Urun> hazirlaUrun(urunIstek&& istek) { return hazirla(std::move(istek)); }

void UrunHazirlayici::yeniListe(std::size_t tahmin) {
  std::vector<model::Urun>().swap(urunler_);
  tahmin_ = tahmin;
  sayi_ = 0;
  hata_.reset();
}

void UrunHazirlayici::ekle(urunIstek&& istek) {
  const std::size_t sira = sayi_++;
  if (hata_) return;
  auto urun = hazirlaUrun(std::move(istek));
  if (!urun) {
    hata_ = Hata::sar("urunler[" + std::to_string(sira) + "]", std::move(urun.error()));
    std::vector<model::Urun>().swap(urunler_);
    return;
  }
  // Reserved at the first product that is kept rather than when the list opens: a list
  // that fails at once then never claims room for products it will not hold.
  if (urunler_.capacity() == 0) urunler_.reserve(tahmin_);
  urunler_.push_back(std::move(*urun));
}

std::string yaDa(std::string_view a, std::string_view b) {
  return std::string(bosMu(a) ? b : a);
}

}  // namespace varnik::api
