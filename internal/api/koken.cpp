#include "internal/api/koken.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "internal/api/ip_adresi.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::api {
namespace {

struct MakineVePort {
  std::string_view makine;  // brackets of an IPv6 literal kept
  unsigned port = 80;
};

// "makine[:port]" as Host and an origin write it. Nothing for an empty host, a port that
// is empty, not decimal digits or beyond 65535, and anything after the port (a path).
std::optional<MakineVePort> ayir(std::string_view s) {
  std::size_t son = 0;
  if (s.starts_with('[')) {
    son = s.find(']');
    if (son == std::string_view::npos) return std::nullopt;
    ++son;
  } else {
    son = std::min(s.find(':'), s.size());
  }
  MakineVePort sonuc{s.substr(0, son)};
  if (sonuc.makine.empty()) return std::nullopt;
  const std::string_view kalan = s.substr(son);
  if (kalan.empty()) return sonuc;
  const std::string_view rakamlar = kalan.substr(1);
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

bool buMakine(std::string_view makine, const std::vector<std::string>& makineAdlari) {
  if (makine.starts_with('[')) return makine.ends_with(']') && ipv6Mu(makine.substr(1, makine.size() - 2));
  if (ipv4Mu(makine) || asciiHarfsizEsit(makine, "localhost")) return true;
  return std::any_of(makineAdlari.begin(), makineAdlari.end(),
                     [&](const std::string& ad) { return !ad.empty() && asciiHarfsizEsit(makine, ad); });
}

bool kendiKokenimiz(std::string_view origin, const MakineVePort& host) {
  constexpr std::string_view kSema = "http://";
  if (origin.size() < kSema.size() || !asciiHarfsizEsit(origin.substr(0, kSema.size()), kSema)) return false;
  const auto o = ayir(origin.substr(kSema.size()));
  return o && asciiHarfsizEsit(o->makine, host.makine) && o->port == host.port;
}

}  // namespace

bool baskaSiteIstegiMi(const http::HttpIstek& istek, const std::vector<std::string>& makineAdlari) {
  if (!istek.origin && !istek.secFetchSite) return false;
  const auto host = istek.host ? ayir(*istek.host) : std::nullopt;
  if (!host || !buMakine(host->makine, makineAdlari)) return true;
  if (istek.origin && !kendiKokenimiz(*istek.origin, *host)) return true;
  if (istek.secFetchSite && *istek.secFetchSite != "same-origin" && *istek.secFetchSite != "none") return true;
  return false;
}

}  // namespace varnik::api
