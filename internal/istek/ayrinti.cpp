#include "internal/istek/ayrinti.hpp"

#include <fmt/format.h>

#include "internal/ortak/metin.hpp"

namespace varnik::istek {

std::string sayiMetni(std::uint64_t n) {
  std::string rakamlar = std::to_string(n);
  std::string s;
  for (std::size_t i = 0; i < rakamlar.size(); ++i) {
    if (i > 0 && (rakamlar.size() - i) % 3 == 0) s.push_back('.');
    s.push_back(rakamlar[i]);
  }
  return s;
}

std::string boyutMetni(std::uint64_t bayt) {
  if (bayt < 1000) return fmt::format("{} bayt", bayt);
  const bool mega = bayt >= 1000 * 1000;
  // Tenths, rounded half up, in whole numbers: no floating point for a size.
  const std::uint64_t bolen = mega ? 100 * 1000 : 100;
  const std::uint64_t onda = (bayt + bolen / 2) / bolen;
  return fmt::format("{},{} {}", sayiMetni(onda / 10), onda % 10, mega ? "MB" : "kB");
}

std::string alinti(std::string_view metin) { return "\"" + kirpik(metin) + "\""; }

std::string kirpik(std::string_view metin) {
  std::string s;
  std::size_t i = 0;
  for (std::size_t karakter = 0; i < metin.size() && karakter < kAlintiSiniri; ++karakter) {
    char32_t kod;
    const std::size_t n = utf8Coz(metin, i, kod);
    const std::size_t uzunluk = n == 0 ? 1 : n;
    s.append(metin.substr(i, uzunluk));
    i += uzunluk;
  }
  if (i < metin.size()) s += "…";
  return s;
}

}  // namespace varnik::istek
