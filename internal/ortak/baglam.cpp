#include "internal/ortak/baglam.hpp"

#include <algorithm>

namespace varnik {

Baglam Baglam::sureli(const Baglam& ust, Saat::duration sure) {
  const auto simdi = Saat::now();
  auto son = ust.sonAn_;
  if (son - simdi > sure) son = simdi + sure;
  return Baglam(ust.iptal_, son);
}

std::optional<Hata> Baglam::hata() const {
  // A passed deadline wins over a later cancellation: the deadline is what ended the
  // wait in every case where both are seen at once.
  if (sonAn_ != Saat::time_point::max() && Saat::now() >= sonAn_) return Hata(kSureDoldu);
  if (iptal_.stop_requested()) return Hata(kIptalEdildi);
  return std::nullopt;
}

}  // namespace varnik
