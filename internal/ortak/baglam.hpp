#pragma once
// The deadline context: a deadline and a cancellation signal in one value. Waiting on it
// is one condition_variable_any::wait_until with the stop token, so the deadline and a
// cancellation end the same wait.

#include <chrono>
#include <condition_variable>
#include <optional>
#include <stop_token>

#include "internal/ortak/hata.hpp"

namespace varnik {

class Baglam {
 public:
  using Saat = std::chrono::steady_clock;

  // Never ends: no deadline and nobody who can cancel it.
  Baglam() = default;
  Baglam(std::stop_token iptal, Saat::time_point sonAn) : iptal_(std::move(iptal)), sonAn_(sonAn) {}

  // The same cancellation signal with a deadline `sure` from now (never later than ust's).
  static Baglam sureli(const Baglam& ust, Saat::duration sure);

  // Empty while the context runs; afterwards "context deadline exceeded" or "context canceled".
  std::optional<Hata> hata() const;
  bool bitti() const { return hata().has_value(); }

  Saat::time_point sonAn() const noexcept { return sonAn_; }
  const std::stop_token& iptal() const noexcept { return iptal_; }

  // Waits until `kosul` holds or the context ends; returns kosul().
  template <class Kilit, class Kosul>
  bool bekle(std::condition_variable_any& cv, Kilit& kilit, Kosul kosul) const {
    return cv.wait_until(kilit, iptal_, sonAn_, std::move(kosul));
  }

 private:
  std::stop_token iptal_;
  Saat::time_point sonAn_ = Saat::time_point::max();
};

inline constexpr const char* kSureDoldu = "context deadline exceeded";
inline constexpr const char* kIptalEdildi = "context canceled";

}  // namespace varnik
