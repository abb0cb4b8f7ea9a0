#pragma once
// Requests through the router for the route tests, answered the way the server answers
// them: the deferred work run at once.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "internal/http/tipler.hpp"
#include "internal/http/yonlendirici.hpp"
#include "tests/http/sonraki_yanit.hpp"

namespace varnik::teslim::test {

inline std::string baslik(const http::HttpYanit& y, std::string_view ad) {
  for (const auto& b : y.basliklar)
    if (b.ad == ad) return b.deger;
  return "<yok>";
}

inline http::HttpYanit yanit(const http::Yonlendirici& r, http::HttpIstek istek) {
  auto y = r(istek);
  if (auto* h = std::get_if<http::HttpYanit>(&y)) return *h;
  if (auto* s = std::get_if<http::SonrakiYanit>(&y)) return http::test::sonrakiYaniti(*s);
  return std::get<http::ErtelenmisIs>(y)(Baglam());
}

inline http::HttpIstek istek(std::string yontem, std::string hedef, std::string govde = {},
                             std::optional<std::string> prefer = {}, std::optional<std::string> anahtar = {}) {
  http::HttpIstek i{std::move(yontem), std::move(hedef), std::move(govde)};
  i.prefer = std::move(prefer);
  i.idempotencyKey = std::move(anahtar);
  return i;
}

}  // namespace varnik::teslim::test
