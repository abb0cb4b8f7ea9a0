#include "internal/ortak/sistem.hpp"

#include <cstdint>

#include "internal/ortak/metin.hpp"

namespace varnik::sdl {
namespace {

constexpr char32_t kYerine = 0xFFFD;

bool devamBayti(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8KarakterOku(std::string_view s, std::size_t i, char32_t& kod) noexcept {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  const std::size_t kalan = s.size() - i;
  const std::uint8_t c = b(0);
  kod = kYerine;
  if (c < 0x80) {
    kod = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    if (kalan < 2 || !devamBayti(b(1))) return 1;
    kod = (char32_t(c & 0x1F) << 6) | (b(1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (kalan < 3 || !devamBayti(b(1)) || !devamBayti(b(2))) return 1;
    const char32_t k = (char32_t(c & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (k < 0x800) return 1;  // overlong; a surrogate is passed on as it is
    kod = k;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (kalan < 4 || !devamBayti(b(1)) || !devamBayti(b(2)) || !devamBayti(b(3))) return 1;
    const char32_t k = (char32_t(c & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
                       (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (k < 0x10000 || k > 0x10FFFF) return 1;
    kod = k;
    return 4;
  }
  return 1;
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string w;
  w.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t kod;
    i += utf8KarakterOku(s, i, kod);
    if (kod >= 0x10000) {
      kod -= 0x10000;
      w.push_back(static_cast<char16_t>(0xD800 | (kod >> 10)));
      w.push_back(static_cast<char16_t>(0xDC00 | (kod & 0x3FF)));
    } else {
      w.push_back(static_cast<char16_t>(kod));
    }
  }
  return w;
}

std::string utf16ToUtf8(std::u16string_view s) {
  std::string u;
  u.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      const char32_t kod = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      utf8Ekle(u, kod);
      ++i;
    } else {
      utf8Ekle(u, c);  // an unpaired surrogate becomes U+FFFD there
    }
  }
  return u;
}

}  // namespace varnik::sdl
