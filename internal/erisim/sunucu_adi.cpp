/*
 * Decides whether a Host value names this computer: the text is split into host and port, then the
 * host part alone is compared, so the port never affects the answer. A Host that fails to split is
 * refused, while an absent one passes.
 */
#include "internal/erisim/sunucu_adi.hpp"

#include <algorithm>

#include "internal/istek/ip_adresi.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::erisim {

std::optional<MakineVePort> makineVePort(std::string_view s) {
  std::size_t son = 0;
  if (s.starts_with('[')) {
    son = s.find(']');
    if (son == std::string_view::npos) return std::nullopt;
    ++son;
  } else {
    // Without a colon, find gives npos and min turns it into the whole length. A bare "::1" is cut
    // at 0 and refused below as an empty host.
    son = std::min(s.find(':'), s.size());
  }
  MakineVePort sonuc{s.substr(0, son)};
  if (sonuc.makine.empty()) return std::nullopt;
  const std::string_view kalan = s.substr(son);
  if (kalan.empty()) return sonuc;
  const std::string_view rakamlar = kalan.substr(1);
  // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range
  // check.
  if (kalan[0] != ':' || rakamlar.empty() || rakamlar.size() > 5) return std::nullopt;
  unsigned port = 0;
  for (const char c : rakamlar) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + unsigned(c - '0');
  }
  if (port > 65535) return std::nullopt;
  sonuc.port = port;
  return sonuc;
}

bool buMakineninAdi(std::string_view makine, const std::vector<std::string>& adlar) {
  // The "]" test runs first, so a lone "[" never reaches size() - 2, which would wrap around.
  if (makine.starts_with('[')) return makine.ends_with(']') && istek::ipv6Mu(makine.substr(1, makine.size() - 2));
  if (istek::ipv4Mu(makine) || asciiHarfsizEsit(makine, "localhost")) return true;
  return std::any_of(adlar.begin(), adlar.end(),
                     [&](const std::string& ad) { return !ad.empty() && asciiHarfsizEsit(makine, ad); });
}

bool taninanSunucuAdi(const std::optional<std::string>& host, const std::vector<std::string>& adlar) {
  if (!host) return true;
  const auto ayrik = makineVePort(*host);
  return ayrik && buMakineninAdi(ayrik->makine, adlar);
}

}  // namespace varnik::erisim
