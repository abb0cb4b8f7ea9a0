/*
 * Decides from the headers a browser adds whether a request comes from another site's page; once
 * Origin or Sec-Fetch-Site is there, a missing or foreign Host is enough to say yes.
 */
#include "internal/erisim/koken.hpp"

#include <optional>
#include <string_view>

#include "internal/erisim/sunucu_adi.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::erisim {
namespace {

bool kendiKokenimiz(std::string_view origin, const MakineVePort& host) {
  constexpr std::string_view kSema = "http://";
  // Only http counts as our own, so an https origin is refused even when host and port agree.
  if (origin.size() < kSema.size() || !asciiHarfsizEsit(origin.substr(0, kSema.size()), kSema)) return false;
  const auto o = makineVePort(origin.substr(kSema.size()));
  return o && asciiHarfsizEsit(o->makine, host.makine) && o->port == host.port;
}

}  // namespace

bool baskaSiteIstegiMi(const http::HttpIstek& istek, const std::vector<std::string>& makineAdlari) {
  if (!istek.origin && !istek.secFetchSite) return false;
  const auto host = istek.host ? makineVePort(*istek.host) : std::nullopt;
  if (!host || !buMakineninAdi(host->makine, makineAdlari)) return true;
  if (istek.origin && !kendiKokenimiz(*istek.origin, *host)) return true;
  if (istek.secFetchSite && *istek.secFetchSite != "same-origin" && *istek.secFetchSite != "none") return true;
  return false;
}

bool gezintiMi(const http::HttpIstek& istek) {
  // A missing header compares unequal, so a program that sends neither does not count as
  // navigating.
  return istek.secFetchMode == "navigate" && istek.secFetchDest == "document";
}

}  // namespace varnik::erisim
