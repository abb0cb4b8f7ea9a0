// Product pack building: one library data record per product, pushed into a pack that
// the library saves into a temporary file, which is then rewritten as UTF-8.

#include <fmt/format.h>

#include <string>
#include <utility>

#include "internal/model/varsayilan.hpp"
#include "internal/ortak/alinti.hpp"
#include "internal/ortak/metin.hpp"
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

Durum Client::paketeEkle(Kelime pack, const model::UrunGorunumu& u) {
  const std::string plu(kirp(u.PluNo));
  if (plu.empty()) return hataDon("PluNo boş olamaz");

  const Cagri olustur = lib_.cagir(Islev::CreateData, {dataPLU});
  if (olustur.sonuc == 0) return hataDon("ürün kaydı oluşturulamadı: " + sistemNedeni(olustur.sonHata));
  const Tutamak maker(lib_, Islev::DestroyData, olustur.sonuc);

  std::string indeks(kirp(u.IndeksNo));
  if (indeks.empty()) indeks = plu;
  const std::int32_t birim = model::birimVeyaVarsayilan(u.BirimNo);
  const std::int32_t etiketFormat = model::etiketFormatVeyaVarsayilan(u.EtiketFormatNo);
  const std::int32_t barkodFormat = model::barkodFormatVeyaVarsayilan(u.BarkodFormatNo, birim);
  std::string flag(kirp(u.EtiketFlag));
  if (flag.empty()) flag = model::etiketFlagVarsayilani(birim);
  std::string fiyat(kirp(u.Fiyat));
  if (fiyat.empty()) fiyat = model::kFiyatVarsayilani;
  const std::string birimMetni = std::to_string(birim), etiketFormatMetni = std::to_string(etiketFormat),
                    barkodFormatMetni = std::to_string(barkodFormat), grupMetni = std::to_string(u.GrupNo);

  // Views of the values above and of the product itself: a pack of many thousand
  // products should not copy every text once more just to list it.
  const std::pair<std::int32_t, std::string_view> alanlar[] = {
      {2, plu},
      {4, indeks},
      {3, u.Barkod},
      {5, birimMetni},
      {6, fiyat},
      {9, etiketFormatMetni},
      {10, barkodFormatMetni},
      {11, flag},
      {15, grupMetni},
      {16, u.Ad},
  };
  // The product number is the client's: a message names it by its beginning only.
  for (const auto& [no, deger] : alanlar) {
    if (auto e = setItem(maker.get(), no, deger); !e) return hataDon(Hata::sar(alinti(plu), std::move(e.error())));
  }
  if (u.RafOmruGun > 0) {
    if (auto e = setItem(maker.get(), 33, std::to_string(u.RafOmruGun)); !e) {
      return hataDon(Hata::sar(alinti(plu), std::move(e.error())));
    }
  }
  if (lib_.cagir(Islev::Push, {pack, maker.get()}).sonuc == 0) {
    return hataDon(fmt::format("{} pakete eklenemedi: {}", alinti(plu), packHatasi(pack)));
  }
  return {};
}

Sonuclu<std::string> Client::paketOlustur(const model::UrunListesi& urunler) {
  if (auto y = lib_.yukle(); !y) return hataDon(std::move(y.error()));

  const Cagri olustur = lib_.cagir(Islev::CreatePack, {dataPLU});
  if (olustur.sonuc == 0) return hataDon("paket oluşturulamadı: " + sistemNedeni(olustur.sonHata));
  // Declared first, so destroying the pack is the very last thing on every way out:
  // after the file's removal and the path string's release below.
  const Tutamak pack(lib_, Islev::DestroyPack, olustur.sonuc);

  for (const auto& u : urunler) {
    if (auto e = paketeEkle(pack.get(), u); !e) return hataDon(std::move(e.error()));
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
