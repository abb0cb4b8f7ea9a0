#pragma once
// Whether a request is a web page's that must not reach a scale. The bridge has no login,
// and a browser lets any page it shows send a form, a no-cors fetch or an image request
// to it without asking the bridge first; such a request is told apart by the headers the
// browser adds, and let through only when the page is the bridge's own. Requests without
// those headers (back-office programs, scripts) are not looked at.

#include <string>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::erisim {

// True for a request that carries Origin or Sec-Fetch-Site unless both hold:
//  - Origin, when present, is "http://" followed by the Host header (host without regard
//    to case, port by value, a missing port 80); Sec-Fetch-Site, when present, is
//    "same-origin" or "none";
//  - Host names this machine as a person's browser reaches it: an IPv4 literal, a
//    bracketed IPv6 literal, "localhost", or one of `makineAdlari` (without regard to
//    case). A name of someone else's that resolves to this machine (DNS rebinding) makes
//    Origin and Host agree, and only this rule turns it away.
bool baskaSiteIstegiMi(const http::HttpIstek& istek, const std::vector<std::string>& makineAdlari);

// True for a browser's top-level navigation: Sec-Fetch-Mode "navigate" and Sec-Fetch-Dest
// "document", as a link followed or an address typed sends them. A frame, an image, a
// form's fetch or a script's request carries other values.
bool gezintiMi(const http::HttpIstek& istek);

}  // namespace varnik::erisim
