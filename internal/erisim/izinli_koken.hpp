#pragma once
// Web origins the shop has named (VARNIK_IZINLI_KOKENLER): a page of one of them may call
// the bridge from a browser. Every answer to such a page says so in its CORS headers, and
// the browser's preflight before a request it may not send unasked is answered here.

#include <string>
#include <string_view>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::erisim {

// The request's Origin when it is exactly one of `liste`; nullptr otherwise.
const std::string* izinliKoken(const http::HttpIstek& istek, const std::vector<std::string>& liste);

// Access-Control-Allow-Origin with `koken` (never "*"), Vary: Origin and the headers a
// client must be able to read.
void kokenBasliklariniEkle(http::HttpYanit& yanit, std::string_view koken);

// A preflight: OPTIONS with Access-Control-Request-Method.
bool onUcusMu(const http::HttpIstek& istek);

// 204 to a preflight for a path served with `yontemler`, when the method asked for is
// among them; nothing otherwise. Allowed are the route's methods and, of the request
// headers asked for, those the API reads. The origin's own headers are the caller's to
// add, as to every answer (kokenBasliklariniEkle).
std::optional<http::HttpYanit> onUcusYaniti(const http::HttpIstek& istek, const std::vector<std::string>& yontemler);

}  // namespace varnik::erisim
