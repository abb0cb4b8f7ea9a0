#include "internal/sdl/gecici_dosya.hpp"

#include <random>

#include "internal/sdl/kalan_dosyalar.hpp"

namespace varnik::sdl {

Sonuclu<std::string> geciciDosyaOlustur(std::string_view onek) {
  auto klasor = geciciKlasor();
  if (!klasor) return hataDon(std::move(klasor.error()));
  thread_local std::mt19937 uretici{std::random_device{}()};
  // A clash with an existing name is retried with a new number; any other failure ends it.
  std::string yol;
  for (int deneme = 0; deneme < 10000; ++deneme) {
    yol = *klasor;
    yol += onek;
    yol += std::to_string(uretici());
    yol += ".txt";
    auto yapildi = yeniDosyaOlustur(yol);
    if (!yapildi) return hataDon(std::move(yapildi.error()));
    if (*yapildi) return yol;
  }
  return hataDon("geçici dosya adı bulunamadı: " + yol + " ve öncekiler zaten var");
}

DosyaSilici::~DosyaSilici() {
  if (yol_.empty()) return;
  if (kalan_ != nullptr) {
    kalan_->kaldir(yol_);
  } else {
    dosyaSil(yol_);
  }
}

}  // namespace varnik::sdl
