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
TakasSonucu hata(std::int32_t gorevHatasi, std::int32_t sistemHatasi, std::uint32_t sayilan = 0) {
  return {gorevHatasi, sistemHatasi, sayilan, 0};
}

// The request body, or the task's end when the task cannot even be sent. A send's body
// is not held: it is made from the pack file again while it goes out (paket, govdeBoyu).
struct Hazirlik {
  std::string govde;
  Dosya paket;
  std::uint64_t govdeBoyu = 0;
  std::uint32_t sayilan = 0;
  std::optional<TakasSonucu> bitti;
};

// Bytes gathered before each write while a send's body goes out.
constexpr std::size_t kGonderimParcasi = 256 * 1024;

Hazirlik hazirla(const Gorev& g) {
  Hazirlik h;
  switch (g.kod) {
    case kGorevUrunGonder: {
      h.paket = Dosya(std::fopen(g.dosya.c_str(), "rb"));
      if (!h.paket) {
        h.bitti = hata(kDosyaYok, dosyaHatasi());
        return h;
      }
      // A first reading checks the pack and measures the body; the records are made
      // again from the file while the body goes out, so neither the pack nor the body
      // is ever held whole.
      h.govdeBoyu = 4;
      auto sayi = paketiGez(h.paket.get(), [&](const UrunKaydi& k) {
        h.govdeBoyu += protokol::kayitBoyu(k);
        return true;
      });
      if (!sayi) {
        h.bitti = hata(sayi.error(), 0);
        return h;
      }
      h.sayilan = *sayi;
      if (*sayi == 0) {
        h.bitti = hata(kVeriBos, 0);
        return h;
      }
      if (h.govdeBoyu > protokol::kEnBuyukGovde) h.bitti = hata(kVeriCokUzun, 0, h.sayilan);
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
  const auto boy = static_cast<std::uint32_t>(h.paket ? h.govdeBoyu : h.govde.size());
  std::string istek = protokol::istekBasligiYaz({kod, boy});
  if (!h.paket) {
    istek += h.govde;
    if (auto r = baglanti->gonder(istek, iptal, sure); !r) return hata(kVeriGonderilemedi, r.error(), h.sayilan);
  } else {
    istek += protokol::sayiBaytlari(h.sayilan);
    std::optional<SistemKodu> gonderimHatasi;
    const auto gonder = [&] {
      if (auto r = baglanti->gonder(istek, iptal, sure); !r) gonderimHatasi = r.error();
      istek.clear();
      return !gonderimHatasi;
    };
    std::rewind(h.paket.get());
    auto okunan = paketiGez(h.paket.get(), [&](const UrunKaydi& k) {
      protokol::kayitYaz(istek, k);
      return istek.size() < kGonderimParcasi || gonder();
    });
    if (!gonderimHatasi && !istek.empty()) gonder();
    if (gonderimHatasi) return hata(kVeriGonderilemedi, *gonderimHatasi, h.sayilan);
    // The file changed between the two readings: what went out is not the counted body.
    if (!okunan || *okunan != h.sayilan) return hata(kBozukVeri, 0, h.sayilan);
    h.paket.reset();
  }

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
