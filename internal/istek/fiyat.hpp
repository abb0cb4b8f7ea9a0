#pragma once
// Prices: a price arrives as the exact text of a JSON number and goes to the scale as
// fixed-point text with two decimals.

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::istek {

// Whether s is exactly one JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool jsonSayisiMi(std::string_view s) noexcept;

// Trimmed text, blank -> "0.00"; otherwise the nearest double written with exactly two
// decimals, ties to even on the double's exact value, the sign kept (-0.001 -> "-0.00").
// "fiyat geçersiz" for text that is not a number or lies beyond the range of a double;
// a number too small for a double becomes (-)0.00.
Sonuclu<std::string> fiyatYazi(std::string_view sayi);

}  // namespace varnik::istek
