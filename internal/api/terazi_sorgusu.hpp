#pragma once
// What the list routes read from a query or a path: a scale named as "ip:port" and the
// "limit" of a list.

#include <cstddef>
#include <string_view>

#include "internal/istek/dogrulama.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::api {

// The address and port as a request's body gives them; text without a colon is refused.
Sonuclu<istek::TeraziAdresi> teraziMetni(std::string_view metin);

// 1 to 500, 50 when the query has no "limit" at all.
Sonuclu<std::size_t> listeSiniri(std::string_view sorgu);

}  // namespace varnik::api
