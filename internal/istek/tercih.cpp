#include "internal/istek/tercih.hpp"

#include "internal/istek/mesajlar.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

bool bosluk(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool tercihVar(const std::optional<std::string>& prefer, std::string_view ad) {
  if (!prefer) return false;
  const std::string_view m(*prefer);
  std::size_t i = 0;
  while (i < m.size()) {
    // One preference: its name up to "=", ";" or ",", then whatever follows up to the
    // next comma outside quotes.
    while (i < m.size() && (bosluk(m[i]) || m[i] == ',')) ++i;
    const std::size_t bas = i;
    while (i < m.size() && m[i] != '=' && m[i] != ';' && m[i] != ',' && !bosluk(m[i])) ++i;
    if (asciiHarfsizEsit(m.substr(bas, i - bas), ad)) return true;
    bool tirnakta = false;
    for (; i < m.size(); ++i) {
      if (tirnakta) {
        if (m[i] == '\\') {
          ++i;
        } else if (m[i] == '"') {
          tirnakta = false;
        }
      } else if (m[i] == '"') {
        tirnakta = true;
      } else if (m[i] == ',') {
        break;
      }
    }
  }
  return false;
}

bool eszamansizIsteniyor(const std::optional<std::string>& prefer) { return tercihVar(prefer, kEszamansiz); }

bool yalnizcaDegisenlerIsteniyor(const std::optional<std::string>& prefer) {
  return tercihVar(prefer, kYalnizcaDegisenler);
}

Sonuclu<std::optional<std::string>> isAnahtari(const std::optional<std::string>& alan) {
  if (!alan) return std::optional<std::string>();
  if (alan->empty() || alan->size() > 255) return hataDon(kGecersizAnahtar);
  for (const char c : *alan) {
    if (c < 0x21 || c > 0x7e) return hataDon(kGecersizAnahtar);
  }
  return std::optional<std::string>(*alan);
}

}  // namespace varnik::istek
