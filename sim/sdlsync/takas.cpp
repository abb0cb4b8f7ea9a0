#include "sim/sdlsync/takas.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "sim/ortak/protokol.hpp"
#include "sim/sdlsync/ortam.hpp"
#include "sim/sdlsync/paket_bicimi.hpp"
#include "sim/sdlsync/soket.hpp"

namespace varnik::sim {
namespace {

struct DosyaKapat {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Dosya = std::unique_ptr<std::FILE, DosyaKapat>;

// Paths are ANSI bytes; the narrow C runtime takes them as such on both platforms.
std::optional<std::string> dosyaOku(const std::string& yol) {
  Dosya f(std::fopen(yol.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string icerik;
  std::array<char, 65536> tampon;
  std::size_t n;
  while ((n = std::fread(tampon.data(), 1, tampon.size(), f.get())) > 0) icerik.append(tampon.data(), n);
  if (std::ferror(f.get())) return std::nullopt;
  return icerik;
}

TakasSonucu hata(std::int32_t gorevHatasi, std::int32_t sistemHatasi, std::uint32_t sayilan = 0) {
  return {gorevHatasi, sistemHatasi, sayilan, 0};
}

// The request body, or the task's end when the task cannot even be sent.
struct Hazirlik {
  std::string govde;
  std::uint32_t sayilan = 0;
  std::optional<TakasSonucu> bitti;
};

Hazirlik hazirla(const Gorev& g) {
  Hazirlik h;
  switch (g.kod) {
    case kGorevUrunGonder: {
      auto icerik = dosyaOku(g.dosya);
      if (!icerik) {
        h.bitti = hata(kDosyaYok, dosyaHatasi());
        return h;
      }
      // Each record goes straight into the request body: the pack is never held as
      // records, and its text goes as soon as the body is built.
      auto sayi = paketiGez(*icerik, [&](const UrunKaydi& k) { protokol::urunYaz(h.govde, k); });
      icerik.reset();
      if (!sayi) {
        h.govde = std::string();
        h.bitti = hata(sayi.error(), 0);
        return h;
      }
      h.sayilan = *sayi;
      if (*sayi == 0) {
        h.govde = std::string();
        h.bitti = hata(kVeriBos, 0);
        return h;
      }
      protokol::urunSayisiniKoy(h.govde, *sayi);
      if (h.govde.size() > protokol::kEnBuyukGovde) h.bitti = hata(kVeriCokUzun, 0, h.sayilan);
      return h;
    }
    case kGorevBilgiAl:
      return h;
    case kGorevTumunuSil:
      // The task names an (empty) file; a missing one means the caller got it wrong.
      if (!Dosya(std::fopen(g.dosya.c_str(), "rb"))) h.bitti = hata(kDosyaYok, dosyaHatasi());
      return h;
    default:
      h.bitti = hata(kDesteklenmeyenIslem, 0);
      return h;
  }
}

std::optional<std::int32_t> bilgiyiYaz(const std::string& yol, const std::string& bilgi) {
  Dosya f(std::fopen(yol.c_str(), "wb"));
  if (!f) return dosyaHatasi();
  if (std::fwrite(bilgi.data(), 1, bilgi.size(), f.get()) != bilgi.size()) return dosyaHatasi();
  if (std::fclose(f.release()) != 0) return dosyaHatasi();
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> ipv4Coz(std::string_view metin) {
  std::uint32_t adres = 0;
  for (int parca = 0; parca < 4; ++parca) {
    if (parca > 0) {
      if (metin.empty() || metin.front() != '.') return std::nullopt;
      metin.remove_prefix(1);
    }
    std::size_t basamak = 0;
    std::uint32_t deger = 0;
    while (basamak < metin.size() && basamak < 4 && metin[basamak] >= '0' && metin[basamak] <= '9') {
      deger = deger * 10 + static_cast<std::uint32_t>(metin[basamak] - '0');
      ++basamak;
    }
    if (basamak == 0 || basamak > 3 || deger > 255) return std::nullopt;
    metin.remove_prefix(basamak);
    adres = (adres << 8) | deger;
  }
  if (!metin.empty()) return std::nullopt;
  return adres;
}

TakasSonucu takasEt(const Gorev& g, const Iptal& iptal, std::chrono::milliseconds sure) {
  Hazirlik h = hazirla(g);
  if (h.bitti) return *h.bitti;

  auto ip = ipv4Coz(g.ip);
  if (!ip) return hata(kVeriGonderilemedi, sistemKodu(SistemHatasi::GecersizArguman), h.sayilan);
  // Only ever the local machine: tests and demos must never reach a real network.
  if ((*ip >> 24) != 127) return hata(kVeriGonderilemedi, sistemKodu(SistemHatasi::AgErisilemez), h.sayilan);
  if (g.port == 0) return hata(kVeriGonderilemedi, sistemKodu(SistemHatasi::AdresKullanilamaz), h.sayilan);

  auto baglanti = TcpBaglantisi::ac(*ip, g.port, iptal, sure);
  if (!baglanti) return hata(kVeriGonderilemedi, baglanti.error(), h.sayilan);

  const std::uint32_t kod = static_cast<std::uint32_t>(g.kod);
  std::string istek = protokol::istekBasligiYaz({kod, static_cast<std::uint32_t>(h.govde.size())});
  istek += h.govde;
  if (auto r = baglanti->gonder(istek, iptal, sure); !r) return hata(kVeriGonderilemedi, r.error(), h.sayilan);

  auto baslikBaytlari = baglanti->oku(protokol::kBaslikBoyu, iptal, sure);
  if (!baslikBaytlari) return hata(kVeriGonderilemedi, baslikBaytlari.error(), h.sayilan);
  auto baslik = protokol::yanitBasligiOku(*baslikBaytlari);
  if (!baslik || baslik->boy > protokol::kEnBuyukGovde) return hata(kBozukVeri, 0, h.sayilan);
  auto govde = baglanti->oku(baslik->boy, iptal, sure);
  if (!govde) return hata(kVeriGonderilemedi, govde.error(), h.sayilan);

  if (baslik->gorevHatasi != 0 || baslik->sistemHatasi != 0) {
    return hata(baslik->gorevHatasi, baslik->sistemHatasi, h.sayilan);
  }
  // An empty answer leaves no file: the caller sees that the scale said nothing.
  if (g.kod == kGorevBilgiAl && !govde->empty()) {
    if (auto k = bilgiyiYaz(g.dosya, *govde)) return hata(kDosyaYok, *k);
  }
  return {0, 0, h.sayilan, h.sayilan};
}

}  // namespace varnik::sim
