#pragma once
// The name a request calls the bridge by (its Host header). Only a name that stands for
// this computer is served: an IP literal, "localhost", one of the computer's own names or
// a name the settings add. Any other name is one the bridge does not know, such as a
// stranger's name that a name server points at this computer (DNS rebinding), and is
// refused whoever sends it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::erisim {

struct MakineVePort {
  std::string_view makine;  // brackets of an IPv6 literal kept
  unsigned port = 80;
};

// "makine[:port]" as Host and an origin write it. Nothing for an empty host, a port that
// is empty, not decimal digits or beyond 65535, and anything after the port (a path).
std::optional<MakineVePort> makineVePort(std::string_view s);

// An IPv4 literal, a bracketed IPv6 literal, "localhost", or one of `adlar` (without
// regard to case).
bool buMakineninAdi(std::string_view makine, const std::vector<std::string>& adlar);

// Whether a request with this Host may be served: no Host at all (an HTTP/1.0 client,
// never a browser), or one whose host part is this computer's by the rule above.
bool taninanSunucuAdi(const std::optional<std::string>& host, const std::vector<std::string>& adlar);

}  // namespace varnik::erisim
