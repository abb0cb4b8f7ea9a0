#pragma once
// Who may drive the scales, as the environment sets it at start: an access key that every
// request must carry, the web origins whose pages may call the bridge from a browser, and
// extra names the bridge may be called by. Each is off when its variable is unset or empty;
// a value that cannot be used is an error that stops the start.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/hata.hpp"

namespace varnik::erisim {

struct ErisimAyarlari {
  // VARNIK_ANAHTAR: 16 to 256 visible ASCII characters. Never written anywhere.
  std::optional<std::string> anahtar;
  // VARNIK_IZINLI_KOKENLER: "scheme://host[:port]" each, in the form a browser sends in
  // Origin (a port that is the scheme's default left out).
  std::vector<std::string> izinliKokenler;
  // VARNIK_IZINLI_ADLAR: host names besides this computer's own, compared without regard
  // to case.
  std::vector<std::string> izinliAdlar;
};

inline constexpr std::size_t kAnahtarEnAz = 16;
inline constexpr std::size_t kAnahtarEnCok = 256;

// Each of these takes a variable's value; the error text names the variable and, for the
// lists, the entry at fault, and never holds the key.
Durum anahtarDenetle(std::string_view anahtar);
Sonuclu<std::vector<std::string>> kokenListesiOku(std::string_view liste);
Sonuclu<std::vector<std::string>> adListesiOku(std::string_view liste);

// All three from `ortam`, which gives a variable's value or nothing when it is unset.
using OrtamOku = std::function<std::optional<std::string>(const char* ad)>;
Sonuclu<ErisimAyarlari> erisimAyarlariniOku(const OrtamOku& ortam);

}  // namespace varnik::erisim
