#pragma once
// Splitting a listen address "host:port" into its parts, before anything is resolved or
// bound, so a malformed address is refused with a clear reason.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::http::detay {

struct DinlemeAdresi {
  std::string makine;  // empty: every interface; an IPv6 address comes without brackets
  std::uint16_t port = 0;
};

// "host:port", "[ipv6]:port" or ":port"; the port is decimal, 0 to 65535.
Sonuclu<DinlemeAdresi> dinlemeAdresiAyir(std::string_view adres);

}  // namespace varnik::http::detay
