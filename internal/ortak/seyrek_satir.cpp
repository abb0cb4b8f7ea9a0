/*
 * The first event passes at once; later ones add up under the lock until a minute has passed since
 * the last line.
 */
#include "internal/ortak/seyrek_satir.hpp"

#include <utility>

namespace varnik {

std::optional<std::uint64_t> SeyrekSatir::say() {
  std::lock_guard k(mu_);
  const auto simdi = saat_();
  std::uint64_t sayi = 0;
  if (sonSatir_) {
    ++sonSatirdanBeri_;
    if (simdi - *sonSatir_ < kAralik) return std::nullopt;
    sayi = std::exchange(sonSatirdanBeri_, 0);
  }
  sonSatir_ = simdi;
  return sayi;
}

}  // namespace varnik
