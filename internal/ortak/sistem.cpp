// The platform-neutral half of the system layer: building a system error, and the
// UTF-8 <-> UTF-16 coding.
#include "internal/ortak/sistem.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik {

Hata sistemHatasi(std::string_view islem, std::uint32_t kod) { return sistemHatasi(islem, kod, sistemMesaji(kod)); }

Hata sistemHatasi(std::string_view islem, std::uint32_t kod, std::string metin) {
  Hata sistem = Hata::sistem(kod, std::move(metin));
  if (islem.empty()) return sistem;
  return Hata::sistemSar(islem, std::move(sistem));
}

Hata sonHataHatasi(std::string_view islem, std::uint32_t kod) {
  if (kod == 0) return Hata::sar(islem, Hata("bilinmeyen hata"));
  return sistemHatasi(islem, kod);
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string w;
  // No sequence gives more UTF-16 units than it has bytes, so this room is enough for the whole
  // text.
  w.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t kod;
    i += utf8KarakterOku(s, i, kod);
    if (kod >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
      // give DE00.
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
    // The bound on i + 1 comes first, so a high surrogate at the very end is not paired with a
    // unit past the text.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      const char32_t kod = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      utf8Ekle(u, kod);
      // The low half has been used up with its partner; without this step it would be read again
      // and add a U+FFFD.
      ++i;
    } else {
      utf8Ekle(u, c);  // an unpaired surrogate becomes U+FFFD there
    }
  }
  return u;
}

}  // namespace varnik
