#pragma once
// VARNIK_GUNLUK_MB: the size, in MiB, at which the service's log file moves on to the
// next of its set (log.hpp).

#include <cstddef>
#include <string>

#include "internal/ortak/log.hpp"

namespace varnik {

inline constexpr std::size_t kEnCokGunlukMb = 1024;

// The rotation for the variable's value `deger` (null or empty when unset): 1 to
// kEnCokGunlukMb MiB, five earlier files kept. Any other value gives the default size and
// sets `uyari` to the one line that says so.
GunlukDongusu gunlukDongusuOku(const char* deger, std::string& uyari);

}  // namespace varnik
