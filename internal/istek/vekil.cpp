#include "internal/istek/vekil.hpp"

#include <cstddef>
#include <cstring>

#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

constexpr std::string_view kYerineGecen = "fffd";

// The code unit of a "\uXXXX" escape at `i`, or -1 when there is none there.
long kacisBirimi(std::string_view s, std::size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  long birim = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int d = onaltilikDeger(s[k]);
    if (d < 0) return -1;
    birim = birim * 16 + d;
  }
  return birim;
}

bool yuksekVekil(long b) { return b >= 0xD800 && b <= 0xDBFF; }
bool dusukVekil(long b) { return b >= 0xDC00 && b <= 0xDFFF; }

}  // namespace

std::optional<std::string> yalnizVekilleriDegistir(std::string_view govde) {
  std::optional<std::string> sonuc;
  // In valid JSON a reverse solidus only begins an escape inside a string, so going from
  // one to the next, past each escape, walks the escapes in order. In a body that is not
  // valid JSON the replacement changes only hex digits, and the reader refuses it anyway.
  std::size_t i = 0;
  for (;;) {
    const void* bulunan = i < govde.size() ? std::memchr(govde.data() + i, '\\', govde.size() - i) : nullptr;
    if (!bulunan) break;
    i = static_cast<std::size_t>(static_cast<const char*>(bulunan) - govde.data());
    const long birim = kacisBirimi(govde, i);
    if (birim < 0) {
      i += 2;  // "\\", "\"" and the like: the escaped character is not a new escape
      continue;
    }
    if (yuksekVekil(birim) && dusukVekil(kacisBirimi(govde, i + 6))) {
      i += 12;
      continue;
    }
    if (yuksekVekil(birim) || dusukVekil(birim)) {
      if (!sonuc) sonuc.emplace(govde);
      sonuc->replace(i + 2, kYerineGecen.size(), kYerineGecen);
    }
    i += 6;
  }
  return sonuc;
}

}  // namespace varnik::istek
