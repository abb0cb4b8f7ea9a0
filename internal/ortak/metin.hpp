#pragma once
// Small text rules shared by the API and the scale link.

#include <cstddef>
#include <string>
#include <string_view>

namespace varnik {

// ASCII character rules for protocol text (numbers, hex escapes, header and key names):
// bytes only, the same in every locale; a byte of 0x80 or above is never a digit or a letter.

constexpr bool ondalikRakamMi(char c) noexcept { return c >= '0' && c <= '9'; }

// The value of one hex digit of either case, or -1.
constexpr int onaltilikDeger(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char asciiKucuk(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal when ASCII letter case is ignored.
constexpr bool asciiHarfsizEsit(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiKucuk(a[i]) != asciiKucuk(b[i])) return false;
  }
  return true;
}

// Removes leading and trailing Unicode white space (space, tab, CR, LF, VT, FF, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view kirp(std::string_view s) noexcept;

// Empty after trimming.
inline bool bosMu(std::string_view s) noexcept { return kirp(s).empty(); }
// a, unless a is blank; then b.
inline std::string yaDa(std::string_view a, std::string_view b) { return std::string(bosMu(a) ? b : a); }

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
