#pragma once
// Small text rules shared by the API and the scale link.

#include <cstddef>
#include <string>
#include <string_view>

namespace varnik {

// Removes leading and trailing Unicode white space (space, tab, CR, LF, VT, FF, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view kirp(std::string_view s) noexcept;

// Empty after trimming.
inline bool bosMu(std::string_view s) noexcept { return kirp(s).empty(); }

// Whether s is well-formed UTF-8 (no surrogates, no overlong forms, nothing above U+10FFFF).
bool gecerliUtf8(std::string_view s) noexcept;

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or an out-of-range value).
void utf8Ekle(std::string& hedef, char32_t kod);

// UTF-8 decoding, written once for trimming, validation, the UTF-16 coding and the
// code-page bridge.

// Decodes the sequence at s[i] (i < s.size()) into kod and returns its length, or 0 when
// the bytes there do not form a well-formed one. With `vekilGecer` the three-byte form of
// a lone surrogate (ED A0..BF 80..BF) counts as well-formed, so that it can travel on as
// one UTF-16 unit.
std::size_t utf8Coz(std::string_view s, std::size_t i, char32_t& kod, bool vekilGecer = false) noexcept;

// Reads one character of s at i (i < s.size()) and returns how many bytes it took, at
// least 1: a byte that does not begin a well-formed sequence gives U+FFFD and length 1; a
// lone surrogate's three-byte form gives that surrogate.
inline std::size_t utf8KarakterOku(std::string_view s, std::size_t i, char32_t& kod) noexcept {
  const std::size_t n = utf8Coz(s, i, kod, true);
  if (n != 0) return n;
  kod = 0xFFFD;
  return 1;
}

}  // namespace varnik
