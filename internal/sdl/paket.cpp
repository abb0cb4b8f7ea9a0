// Product pack building: one library data record per product, pushed into a pack that
// the library saves into a temporary file, which is then rewritten as UTF-8.

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/model/varsayilan.hpp"
#include "internal/ortak/alinti.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/gecici_dosya.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {
namespace {

// A library handle destroyed with its export when the scope ends, on every way out.
class Tutamak {
 public:
  Tutamak(Kutuphane& lib, Islev yokEt, Kelime h) : lib_(lib), yokEt_(yokEt), h_(h) {}
  Tutamak(const Tutamak&) = delete;
  Tutamak& operator=(const Tutamak&) = delete;
  ~Tutamak() { lib_.cagir(yokEt_, {h_}); }
  Kelime get() const noexcept { return h_; }

 private:
  Kutuphane& lib_;
  Islev yokEt_;
  Kelime h_;
};

// The items of one product in writing order: texts as views of the product, numbers as
// their decimal text. A pack of many thousand products should not copy every text once
// more just to list it.
class PaketKalemleri {
 public:
  struct Kalem {
    model::PaketKalemi kalem{};
    std::string_view deger;
    bool yazilir = false;
    char sayi[11];  // the longest is "-2147483648"
  };

  // `u` with every default applied, so that each item has its value.
  explicit PaketKalemleri(const model::UrunGorunumu& u) noexcept { model::herAlan(*this, u); }
  PaketKalemleri(const PaketKalemleri&) = delete;
  PaketKalemleri& operator=(const PaketKalemleri&) = delete;

  const std::array<Kalem, model::kUrunAlanSayisi>& sirayla() const noexcept { return kalemler_; }

  void operator()(const model::UrunAlani& a, std::string_view deger) noexcept {
    kalemler_[a.sira].kalem = a.kalem;
    kalemler_[a.sira].deger = deger;
    kalemler_[a.sira].yazilir = true;
  }
  void operator()(const model::UrunAlani& a, std::int32_t deger) noexcept {
    Kalem& k = kalemler_[a.sira];
    k.kalem = a.kalem;
    const auto son = std::to_chars(std::begin(k.sayi), std::end(k.sayi), deger).ptr;
    k.deger = std::string_view(k.sayi, static_cast<std::size_t>(son - k.sayi));
    k.yazilir = a.kural != model::AlanKurali::PozitifseYazilir || deger > 0;
  }
  // An optional number still absent has no default: its item is not written.
  void operator()(const model::UrunAlani& a, const std::optional<std::int32_t>& deger) noexcept {
    if (deger) (*this)(a, *deger);
    else kalemler_[a.sira].kalem = a.kalem;
  }

 private:
  std::array<Kalem, model::kUrunAlanSayisi> kalemler_{};
};

}  // namespace

std::string Client::dataHatasi(Kelime maker) {
  return veya(readANSI(lib_.cagir(Islev::DataErr, {maker}).sonuc), "bilinmeyen hata");
}

std::string Client::packHatasi(Kelime pack) {
  return veya(readANSI(lib_.cagir(Islev::PackErr, {pack}).sonuc), "bilinmeyen hata");
}

Durum Client::setItem(Kelime maker, std::int32_t indeks, std::string_view deger) {
  auto a = ansiCString(deger);
  if (!a) return hataDon(std::move(a.error()));
  const Kelime indeksKelime = static_cast<std::uint32_t>(indeks);
  if (lib_.cagir(Islev::SetItem, {maker, indeksKelime, a->adres()}).sonuc != 0) return {};
  return hataDon(fmt::format("alan {} yazılamadı: {}", indeks, dataHatasi(maker)));
}

Durum Client::paketeEkle(Kelime pack, const model::UrunGorunumu& urun) {
  model::UrunGorunumu u = urun;
  if (!model::varsayilanlariUygula(u, model::VarsayilanKapsami::Paket)) return hataDon("PluNo boş olamaz");
  const std::string_view plu = u.PluNo;

  const Cagri olustur = lib_.cagir(Islev::CreateData, {dataPLU});
  if (olustur.sonuc == 0) return hataDon(sonHataHatasi("ürün kaydı oluşturulamadı", olustur.sonHata));
  const Tutamak maker(lib_, Islev::DestroyData, olustur.sonuc);

  // The product number is the client's: a message names it by its beginning only.
  const PaketKalemleri kalemler(u);
  for (const PaketKalemleri::Kalem& k : kalemler.sirayla()) {
    if (!k.yazilir) continue;
    if (auto e = setItem(maker.get(), static_cast<std::int32_t>(k.kalem), k.deger); !e) {
      return hataDon(Hata::sar(alinti(plu), std::move(e.error())));
    }
  }
  if (lib_.cagir(Islev::Push, {pack, maker.get()}).sonuc == 0) {
    return hataDon(fmt::format("{} pakete eklenemedi: {}", alinti(plu), packHatasi(pack)));
  }
  return {};
}

Sonuclu<std::string> Client::paketOlustur(const model::UrunListesi& urunler, bool& veriReddi) {
  veriReddi = false;
  if (auto y = lib_.yukle(); !y) return hataDon(std::move(y.error()));

  const Cagri olustur = lib_.cagir(Islev::CreatePack, {dataPLU});
  if (olustur.sonuc == 0) {
    veriReddi = true;
    return hataDon(sonHataHatasi("paket oluşturulamadı", olustur.sonHata));
  }
  // Declared first, so destroying the pack is the very last thing on every way out:
  // after the file's removal and the path string's release below.
  const Tutamak pack(lib_, Islev::DestroyPack, olustur.sonuc);

  for (const auto& u : urunler) {
    if (auto e = paketeEkle(pack.get(), u); !e) {
      veriReddi = true;
      return hataDon(std::move(e.error()));
    }
  }

  auto yol = geciciDosyaOlustur("VARNIK_ERP_PAKET_");
  if (!yol) return hataDon(std::move(yol.error()));
  auto yolA = ansiCString(*yol);
  DosyaSilici dosya(*yol);
  if (!yolA) return hataDon(std::move(yolA.error()));

  if (lib_.cagir(Islev::SaveFile, {pack.get(), yolA->adres()}).sonuc == 0) {
    return hataDon("paket dosyası kaydedilemedi: " + packHatasi(pack.get()));
  }
  if (auto e = paketiUtf8eCevir(*yol); !e) return hataDon(std::move(e.error()));

  dosya.birak();
  // A path that cannot be made absolute is handed on as it was made.
  auto mutlak = mutlakYol(*yol);
  return mutlak ? std::move(*mutlak) : std::move(*yol);
}

}  // namespace varnik::sdl
