/*
 * Reads a whole number of hours from an environment variable, falling back to the default with a
 * warning when the text is unusable.
 */
#include "internal/teslim/saat_ayari.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace varnik::teslim {

std::optional<std::chrono::hours> saatAyari(const char* ad, int varsayilan, int enCok, std::string& uyari) {
  const char* deger = std::getenv(ad);
  if (deger == nullptr || *deger == '\0') return std::nullopt;
  int saat = 0;
  const std::string_view m(deger);
  const auto [son, hata] = std::from_chars(m.data(), m.data() + m.size(), saat);
  // Parsing stops at the first character that is no digit, so "12h" fails on the end pointer and
  // an overflowing number on the error code.
  if (hata != std::errc() || son != m.data() + m.size() || saat < 1 || saat > enCok) {
    uyari = fmt::format("{} \"{}\" geçersiz (1 ile {} arası saat), {} saat kullanılıyor", ad, m, enCok, varsayilan);
    saat = varsayilan;
  }
  return std::chrono::hours(saat);
}

}  // namespace varnik::teslim
