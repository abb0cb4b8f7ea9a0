#pragma once
// The two request headers of a stored delivery: "Prefer: respond-async" (RFC 7240) and
// "Idempotency-Key".

#include <optional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::istek {

// Whether the preferences (every Prefer field, joined with ", ") hold respond-async. The
// name is compared without regard to case; its value, parameters and the other
// preferences are ignored, also a comma inside a quoted value.
bool eszamansizIsteniyor(const std::optional<std::string>& prefer);

// The key, when one was sent: 1 to 255 visible ASCII characters. Two fields joined
// hold a blank, so a repeated key is refused too.
Sonuclu<std::optional<std::string>> isAnahtari(const std::optional<std::string>& alan);

}  // namespace varnik::istek
