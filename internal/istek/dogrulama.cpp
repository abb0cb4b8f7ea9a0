#include "internal/istek/dogrulama.hpp"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "internal/istek/fiyat.hpp"
#include "internal/istek/ip_adresi.hpp"
#include "internal/istek/mesajlar.hpp"
#include "internal/model/varsayilan.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

// What hazirlaUrun makes of a request, as views of the request's own texts where they
// pass unchanged or trimmed, so the compact list can copy them straight in. The normalised
// price lives in `fiyat`, which the view points at.
Durum hazirla(const urunIstek& istek, model::UrunGorunumu& urun, std::string& fiyat) {
  urun = model::gorunum(istek);
  if (!model::varsayilanlariUygula(urun, model::VarsayilanKapsami::Kayit)) return hataDon(kPluNoZorunlu);
  auto normal = fiyatYazi(urun.Fiyat);
  if (!normal) return hataDon(std::move(normal.error()));
  fiyat = std::move(*normal);
  urun.Fiyat = fiyat;
  return {};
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

Sonuclu<model::Urun> hazirlaUrun(const urunIstek& istek) {
  model::UrunGorunumu urun;
  std::string fiyat;
  if (auto e = hazirla(istek, urun, fiyat); !e) return hataDon(std::move(e.error()));
  return urun.urun();
}

void UrunHazirlayici::yeniListe() {
  urunler_.clear();
  sayi_ = 0;
  hata_.reset();
}

void UrunHazirlayici::ekle(urunIstek&& istek) {
  const std::size_t sira = sayi_++;
  if (hata_) return;
  model::UrunGorunumu urun;
  std::string fiyat;
  if (auto e = hazirla(istek, urun, fiyat); !e) {
    hata_ = Hata::sar("urunler[" + std::to_string(sira) + "]", std::move(e.error()));
    urunler_.clear();
    return;
  }
  urunler_.ekle(urun);
}

}  // namespace varnik::istek
