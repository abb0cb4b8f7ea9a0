#pragma once
// The request headers of a stored delivery, "Prefer: respond-async" (RFC 7240) and
// "Idempotency-Key", and the preference of a send of only what changed,
// "Prefer: yalnizca-degisenler".

#include <optional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::istek {

inline constexpr std::string_view kEszamansiz = "respond-async";
inline constexpr std::string_view kYalnizcaDegisenler = "yalnizca-degisenler";

// Whether the preferences (every Prefer field, joined with ", ") hold the one named `ad`.
// The name is compared without regard to case; its value, parameters and the other
// preferences are ignored, also a comma inside a quoted value.
bool tercihVar(const std::optional<std::string>& prefer, std::string_view ad);
bool eszamansizIsteniyor(const std::optional<std::string>& prefer);
bool yalnizcaDegisenlerIsteniyor(const std::optional<std::string>& prefer);

// The key, when one was sent: 1 to 255 visible ASCII characters. Two fields joined
// hold a blank, so a repeated key is refused too.
Sonuclu<std::optional<std::string>> isAnahtari(const std::optional<std::string>& alan);

}  // namespace varnik::istek
