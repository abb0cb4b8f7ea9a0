#pragma once
// Send bodies as a large shop's back office produces them: many products, Turkish names,
// prices both as numbers and as number strings, optional keys present and missing.
// The same arguments always give the same bytes, so every run measures the same work.

#include <cstddef>
#include <string>

namespace varnik::bench {

inline constexpr std::size_t kGovdeSiniri = 32u * 1024 * 1024;

struct Govde {
  std::string metin;
  std::size_t urunSayisi = 0;
};

// A "POST /v1/terazi/urunler" body with `urunSayisi` products for the scale at ip:port.
Govde urunGovdesi(std::size_t urunSayisi, const std::string& ip = "127.0.0.1", int port = 4001);

// As many products as fit in `bayt` bytes: the body ends less than one product short of it.
Govde sinirdakiGovde(std::size_t bayt, const std::string& ip = "127.0.0.1", int port = 4001);

}  // namespace varnik::bench
