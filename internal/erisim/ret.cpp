/*
 * Builds each refusal as plain data, a status, a message and headers, and leaves both the decision
 * and the writing to its callers.
 */
#include "internal/erisim/ret.hpp"

#include "internal/ortak/alinti.hpp"

namespace varnik::erisim {
namespace {

// HTTP requires a 401 to carry WWW-Authenticate, so both key refusals are made here.
Ret anahtarReddi(const char* mesaj) { return Ret{401, mesaj, {{"WWW-Authenticate", "Bearer realm=\"varnik\""}}}; }

}  // namespace

Ret baskaSiteReddi() { return Ret{403, kBaskaSiteReddi, {}}; }

Ret taninmayanSunucuAdiReddi(std::string_view ad) {
  return Ret{403, std::string(kTaninmayanSunucuAdi) + alinti(ad), {}};
}

Ret anahtarGerekliReddi() { return anahtarReddi(kAnahtarGerekli); }
Ret anahtarGecersizReddi() { return anahtarReddi(kAnahtarGecersiz); }

Ret cokFazlaHataliAnahtarReddi(std::chrono::seconds kalan) {
  return Ret{429, kCokFazlaHataliAnahtar, {{"Retry-After", std::to_string(kalan.count())}}};
}

}  // namespace varnik::erisim
