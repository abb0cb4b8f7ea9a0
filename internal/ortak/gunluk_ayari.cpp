/*
 * Parses the log size setting, starting from the default rotation and replacing only its size once
 * the whole text passes.
 */
#include "internal/ortak/gunluk_ayari.hpp"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace varnik {

GunlukDongusu gunlukDongusuOku(const char* deger, std::string& uyari) {
  GunlukDongusu d;
  if (deger == nullptr || *deger == '\0') return d;
  const std::string_view m(deger);
  std::size_t mb = 0;
  const auto [son, hata] = std::from_chars(m.data(), m.data() + m.size(), mb);
  // from_chars stops at the first non-digit, so "10MB" yields 10 and only the end check rejects
  // it.
  if (hata != std::errc() || son != m.data() + m.size() || mb < 1 || mb > kEnCokGunlukMb) {
    uyari = fmt::format("VARNIK_GUNLUK_MB \"{}\" geçersiz (1 ile {} arası MiB), {} MiB kullanılıyor", m,
                        kEnCokGunlukMb, kVarsayilanGunlukMb);
    return d;
  }
  d.boyut = mb * 1024 * 1024;
  return d;
}

}  // namespace varnik
