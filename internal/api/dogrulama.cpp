/*
 * Turns the raw texts and numbers of a request into checked values, or into the error that the
 * answer will show. An address text goes through teraziMetni, which splits it, then portMetin and
 * adres, both of which leave the port's range to portCoz. A single product and the items of a list
 * share hazirla, so both follow the same rules.
 */
#include "internal/api/dogrulama.hpp"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "internal/api/fiyat.hpp"
#include "internal/api/ip_adresi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/model/varsayilan.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::api {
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
  // The view is taken after the move into `fiyat`; one into `normal` would dangle on return. The
  // caller must keep `istek` and `fiyat` alive until the product is copied.
  urun.Fiyat = fiyat;
  return {};
}

}  // namespace

Sonuclu<int> portCoz(std::int32_t port) {
  // 0 stands for a port that was not given, so the text "0" also yields the default.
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
  // Without the sign check "+-0" would be read as 0 and pass as the default port. A lone "+" is
  // refused too, though a blank text is not.
  if (metin.empty() || (arti && metin.front() == '-')) return hataDon(kPortAraligi);
  std::int32_t deger = 0;
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
  // Overflow sets `hata`, and a tail as in "80a" leaves `son` short of the end.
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

Sonuclu<TeraziAdresi> teraziMetni(std::string_view metin) {
  const auto iki = metin.rfind(':');
  if (iki == std::string_view::npos) return hataDon(kGecersizTeraziSuzgeci);
  const auto port = portMetin(metin.substr(iki + 1));
  if (!port) return hataDon(port.error());
  return adres(metin.substr(0, iki), *port);
}

Sonuclu<std::size_t> listeSiniri(std::string_view sorgu) {
  constexpr std::size_t kVarsayilan = 50, kEnCok = 500;
  // "limit=" names no number: refused like any other that is not one.
  const auto parametre = http::sorguParametresi(sorgu, "limit");
  if (!parametre) return kVarsayilan;
  const std::string& l = *parametre;
  std::size_t n = 0;
  const auto [son, hata] = std::from_chars(l.data(), l.data() + l.size(), n);
  // Nothing is trimmed and no sign is taken, so " 5" and "+5" fail, as do 0 and 501.
  if (hata != std::errc() || son != l.data() + l.size() || n < 1 || n > kEnCok) return hataDon(kGecersizSinir);
  return n;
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
  // Counted before any return, so the number is the item's place in the list from 0: a third
  // product without a PLU number gives "urunler[2]: ...". The first error is kept and later items
  // are not checked.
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

std::string yaDa(std::string_view a, std::string_view b) {
  return std::string(bosMu(a) ? b : a);
}

}  // namespace varnik::api
