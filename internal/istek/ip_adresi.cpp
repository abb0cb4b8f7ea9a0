#include "internal/istek/ip_adresi.hpp"

#include <array>
#include <cstdint>

#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;

std::optional<Ipv4> ipv4Coz(std::string_view s) {
  Ipv4 sonuc{};
  std::size_t i = 0;
  for (std::size_t parca = 0; parca < 4; ++parca) {
    if (parca > 0) {
      if (i >= s.size() || s[i] != '.') return std::nullopt;
      ++i;
    }
    const std::size_t bas = i;
    unsigned deger = 0;
    while (i < s.size() && ondalikRakamMi(s[i]) && i - bas < 3) deger = deger * 10 + unsigned(s[i++] - '0');
    const std::size_t uzunluk = i - bas;
    if (uzunluk == 0 || deger > 255 || (uzunluk > 1 && s[bas] == '0')) return std::nullopt;
    sonuc[parca] = static_cast<std::uint8_t>(deger);
  }
  if (i != s.size()) return std::nullopt;
  return sonuc;
}

// Groups of one to four hex digits separated by ':', at most one "::" standing for at
// least one zero group, and optionally a dotted IPv4 address as the last 32 bits.
std::optional<Ipv6> ipv6Coz(std::string_view s) {
  Ipv6 sonuc{};
  std::size_t n = 0;                  // bytes filled
  std::optional<std::size_t> bosluk;  // byte position of "::"
  std::size_t i = 0;
  if (s.starts_with("::")) {
    bosluk = 0;
    i = 2;
  } else if (s.starts_with(':')) {
    return std::nullopt;
  }
  while (i < s.size()) {
    if (n == 16) return std::nullopt;
    const std::size_t bas = i;
    unsigned grup = 0;
    while (i < s.size() && i - bas < 4 && onaltilikDeger(s[i]) >= 0) grup = grup * 16 + unsigned(onaltilikDeger(s[i++]));
    if (i < s.size() && s[i] == '.') {
      // The rest is the embedded IPv4 address; it needs room for 32 bits.
      if (n > 12) return std::nullopt;
      const auto v4 = ipv4Coz(s.substr(bas));
      if (!v4) return std::nullopt;
      for (auto b : *v4) sonuc[n++] = b;
      i = s.size();
      break;
    }
    if (i == bas) return std::nullopt;
    sonuc[n++] = static_cast<std::uint8_t>(grup >> 8);
    sonuc[n++] = static_cast<std::uint8_t>(grup);
    if (i == s.size()) break;
    if (s[i] != ':') return std::nullopt;
    ++i;
    if (i < s.size() && s[i] == ':') {
      if (bosluk) return std::nullopt;
      bosluk = n;
      ++i;
    } else if (i == s.size()) {
      return std::nullopt;  // a single trailing ':'
    }
  }
  if (bosluk) {
    if (n == 16) return std::nullopt;  // "::" must stand for at least one group
    const std::size_t kaydir = 16 - n;
    for (std::size_t k = n; k-- > *bosluk;) sonuc[k + kaydir] = sonuc[k];
    for (std::size_t k = *bosluk; k < *bosluk + kaydir; ++k) sonuc[k] = 0;
  } else if (n != 16) {
    return std::nullopt;
  }
  return sonuc;
}

std::string noktali(const std::uint8_t* b) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) s.push_back('.');
    s += std::to_string(b[k]);
  }
  return s;
}

}  // namespace

std::optional<std::string> ipv4Metni(std::string_view metin) {
  if (const auto v4 = ipv4Coz(metin)) return noktali(v4->data());
  if (metin.find(':') == std::string_view::npos) return std::nullopt;
  const auto v6 = ipv6Coz(metin);
  if (!v6) return std::nullopt;
  for (std::size_t k = 0; k < 10; ++k)
    if ((*v6)[k] != 0) return std::nullopt;
  if ((*v6)[10] != 0xff || (*v6)[11] != 0xff) return std::nullopt;
  return noktali(v6->data() + 12);
}

bool ipv4Mu(std::string_view metin) { return ipv4Coz(metin).has_value(); }

bool ipv6Mu(std::string_view metin) { return ipv6Coz(metin).has_value(); }

}  // namespace varnik::istek
