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

// What hazirlaUrun makes of a request, as views of the request's own texts where they
// pass unchanged or trimmed, so the compact list can copy them straight in.
struct Hazirlik {
  std::string_view pluNo;
  std::string_view indeksNo;
  std::string_view etiketFlag;
  std::string fiyat;
  std::int32_t birim = 0;
};

Sonuclu<Hazirlik> hazirla(const urunIstek& istek) {
  Hazirlik h;
  h.pluNo = kirp(istek.PluNo);
  if (h.pluNo.empty()) return hataDon(kPluNoZorunlu);
  auto fiyat = fiyatYazi(istek.Fiyat);
  if (!fiyat) return hataDon(fiyat.error());
  h.fiyat = std::move(*fiyat);
  h.birim = model::birimVeyaVarsayilan(istek.BirimNo);
  h.etiketFlag = kirp(istek.EtiketFlag);
  if (h.etiketFlag.empty()) h.etiketFlag = model::etiketFlagVarsayilani(h.birim);
  h.indeksNo = kirp(istek.IndeksNo);
  return h;
}

model::UrunGorunumu gorunumu(const urunIstek& istek, const Hazirlik& h) {
  model::UrunGorunumu g;
  g.PluNo = h.pluNo;
  g.IndeksNo = h.indeksNo;
  g.Barkod = istek.Barkod;
  g.Ad = istek.Ad;
  g.Fiyat = h.fiyat;
  g.BirimNo = h.birim;
  g.GrupNo = istek.GrupNo;
  g.EtiketFormatNo = istek.EtiketFormatNo;
  g.BarkodFormatNo = istek.BarkodFormatNo;
  g.EtiketFlag = h.etiketFlag;
  g.RafOmruGun = istek.RafOmruGun;
  return g;
}

// The trimmed text; the string itself when trimming leaves it as it is, so a request
// being consumed hands its buffer on.
std::string kirpilmis(std::string&& metin, std::string_view kirpik) {
  if (kirpik.size() == metin.size()) return std::move(metin);
  return std::string(kirpik);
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
  auto h = hazirla(istek);
  if (!h) return hataDon(std::move(h.error()));
  return gorunumu(istek, *h).urun();
}

Sonuclu<model::Urun> hazirlaUrun(urunIstek&& istek) {
  auto h = hazirla(istek);
  if (!h) return hataDon(std::move(h.error()));
  model::Urun urun;
  urun.PluNo = kirpilmis(std::move(istek.PluNo), h->pluNo);
  urun.IndeksNo = kirpilmis(std::move(istek.IndeksNo), h->indeksNo);
  urun.Barkod = std::move(istek.Barkod);
  urun.Ad = std::move(istek.Ad);
  urun.Fiyat = std::move(h->fiyat);
  urun.BirimNo = h->birim;
  urun.GrupNo = istek.GrupNo;
  urun.EtiketFormatNo = istek.EtiketFormatNo;
  urun.BarkodFormatNo = istek.BarkodFormatNo;
  // A view of the request or of the default literal: copied either way.
  urun.EtiketFlag = std::string(h->etiketFlag);
  urun.RafOmruGun = istek.RafOmruGun;
  return urun;
}

void UrunHazirlayici::yeniListe() {
  urunler_.clear();
  sayi_ = 0;
  hata_.reset();
}

void UrunHazirlayici::ekle(urunIstek&& istek) {
  const std::size_t sira = sayi_++;
  if (hata_) return;
  auto h = hazirla(istek);
  if (!h) {
    hata_ = Hata::sar("urunler[" + std::to_string(sira) + "]", std::move(h.error()));
    urunler_.clear();
    return;
  }
  urunler_.ekle(gorunumu(istek, *h));
}

std::string yaDa(std::string_view a, std::string_view b) {
  return std::string(bosMu(a) ? b : a);
}

}  // namespace varnik::api
