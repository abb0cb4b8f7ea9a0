/*
 * Trims, validates and encodes UTF-8 text through a single decoder, utf8Coz. Trimming walks inward
 * from both ends, one decoded character at a time, and stops at the first character that is no
 * white space or does not decode. Validation and trimming both take a length of 0 from the decoder
 * as malformed input. No state is kept between calls, and a trimmed result is a view into the
 * caller's text.
 */
#include "internal/ortak/metin.hpp"

#include <cstdint>
#include <cstring>

namespace varnik {
namespace {

bool bosluk(char32_t c) noexcept {
  switch (c) {
    case U' ': case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Length of the white-space character that ends at s[son-1], or 0.
std::size_t sondakiBosluk(std::string_view s, std::size_t son) noexcept {
  // The longest white-space character takes three bytes, so three tries are enough. The decoded
  // length must equal n, or the sequence would not end at son: for C2 A0, n = 1 meets a bare
  // continuation byte and fails, then n = 2 gives U+00A0.
  for (std::size_t n = 1; n <= 3 && n <= son; ++n) {
    char32_t kod;
    if (utf8Coz(s, son - n, kod) == n) return bosluk(kod) ? n : 0;
  }
  return 0;
}

}  // namespace

std::string_view kirp(std::string_view s) noexcept {
  // Most texts begin and end with a printable ASCII character, which no white space is
  // or ends in: nothing to trim then.
  const auto yazilir = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x80;
  };
  if (!s.empty() && yazilir(s.front()) && yazilir(s.back())) return s;
  std::size_t bas = 0;
  while (bas < s.size()) {
    char32_t kod;
    const std::size_t n = utf8Coz(s, bas, kod);
    if (n == 0 || !bosluk(kod)) break;
    bas += n;
  }
  std::size_t son = s.size();
  while (son > bas) {
    const std::size_t n = sondakiBosluk(s, son);
    if (n == 0 || son - n < bas) break;
    son -= n;
  }
  return s.substr(bas, son - bas);
}

bool gecerliUtf8(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size();) {
    // Runs of ASCII, most of every body, eight bytes at a time.
    std::uint64_t sekiz;
    while (i + sizeof sekiz <= s.size()) {
      std::memcpy(&sekiz, s.data() + i, sizeof sekiz);
      // The mask tests the top bit of all eight bytes at once, in either byte order. On a hit i
      // stays at the start of the block, and the decoder below steps through it.
      if (sekiz & 0x8080808080808080u) break;
      i += sizeof sekiz;
    }
    if (i == s.size()) break;
    char32_t kod;
    const std::size_t n = utf8Coz(s, i, kod);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void utf8Ekle(std::string& hedef, char32_t kod) {
  if ((kod >= 0xD800 && kod <= 0xDFFF) || kod > 0x10FFFF) kod = 0xFFFD;
  if (kod < 0x80) {
    hedef.push_back(static_cast<char>(kod));
  } else if (kod < 0x800) {
    hedef.push_back(static_cast<char>(0xC0 | (kod >> 6)));
    hedef.push_back(static_cast<char>(0x80 | (kod & 0x3F)));
  } else if (kod < 0x10000) {
    hedef.push_back(static_cast<char>(0xE0 | (kod >> 12)));
    hedef.push_back(static_cast<char>(0x80 | ((kod >> 6) & 0x3F)));
    hedef.push_back(static_cast<char>(0x80 | (kod & 0x3F)));
  } else {
    hedef.push_back(static_cast<char>(0xF0 | (kod >> 18)));
    hedef.push_back(static_cast<char>(0x80 | ((kod >> 12) & 0x3F)));
    hedef.push_back(static_cast<char>(0x80 | ((kod >> 6) & 0x3F)));
    hedef.push_back(static_cast<char>(0x80 | (kod & 0x3F)));
  }
}

// UTF-8 decoding: the one decoder that trimming, validation and the UTF-16 coding share.

std::size_t utf8Coz(std::string_view s, std::size_t i, char32_t& kod, bool vekilGecer) noexcept {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  // Each branch compares this with its length before reading further, so a sequence cut off at the
  // end gives 0.
  const std::size_t kalan = s.size() - i;
  if (c < 0x80) { kod = c; return 1; }
  auto devam = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    if (kalan < 2 || !devam(i + 1)) return 0;
    kod = (char32_t(c & 0x1F) << 6) | (b(i + 1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (kalan < 3 || !devam(i + 1) || !devam(i + 2)) return 0;
    kod = (char32_t(c & 0x0F) << 12) | (char32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    if (kod < 0x800 || (!vekilGecer && kod >= 0xD800 && kod <= 0xDFFF)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (kalan < 4 || !devam(i + 1) || !devam(i + 2) || !devam(i + 3)) return 0;
    kod = (char32_t(c & 0x07) << 18) | (char32_t(b(i + 1) & 0x3F) << 12) |
          (char32_t(b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
    // F0 80 80 80 is overlong, and F4 90 80 80 would be 0x110000, past the last code point.
    if (kod < 0x10000 || kod > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

}  // namespace varnik
