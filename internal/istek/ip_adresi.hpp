#pragma once
// Address text parsing by hand, so both targets accept exactly the same texts.

#include <optional>
#include <string>
#include <string_view>

namespace varnik::istek {

// The dotted-decimal IPv4 text that `metin` denotes: a strict dotted-decimal address
// (four parts 0..255, no leading zeros), or an IPv6 text without a zone that is an
// IPv4-mapped address (::ffff:a.b.c.d, ::ffff:xxxx:xxxx, full forms, any hex case).
// Nothing for any other text; no trimming.
std::optional<std::string> ipv4Metni(std::string_view metin);

// Whether `metin` is exactly a strict dotted-decimal IPv4 address, or exactly an IPv6
// address without a zone (any form, IPv4-mapped included).
bool ipv4Mu(std::string_view metin);
bool ipv6Mu(std::string_view metin);

}  // namespace varnik::istek
