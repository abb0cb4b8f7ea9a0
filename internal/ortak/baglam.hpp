#pragma once
// The deadline context: a deadline and a cancellation signal in one value. Waiting on it
// is one condition_variable_any::wait_until with the stop token, so the deadline and a
// cancellation end the same wait.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <stop_token>

#include "internal/ortak/hata.hpp"

namespace varnik {

class Baglam {
 public:
  using Saat = std::chrono::steady_clock;

  // Never ends: no deadline and nobody who can cancel it.
  Baglam() = default;
  Baglam(std::stop_token iptal, Saat::time_point sonAn);

  // The same cancellation signal with a deadline `sure` from now (never later than ust's).
  static Baglam sureli(const Baglam& ust, Saat::duration sure);
  // The same with the deadline `sonAn` (never later than ust's).
  static Baglam sonAnli(const Baglam& ust, Saat::time_point sonAn);

  // Empty while the context runs; afterwards the first cause: "context canceled" when the
  // cancellation came before the deadline, "context deadline exceeded" otherwise.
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
  // When the cancellation came, shared by every context made from this one. A stop token
  // tells only whether it fired, and a context is often looked at long after both
  // causes have passed (after the grace, for instance).
  struct IptalAni {
    std::atomic<Saat::rep> an{Saat::time_point::max().time_since_epoch().count()};
    // The first recorded moment stays; returns it.
    Saat::time_point kaydet(Saat::time_point simdi);
  };
  struct IptalKaydedici {
    IptalAni* ani;
    void operator()() const noexcept { ani->kaydet(Saat::now()); }
  };
  struct IptalIzi {
    IptalAni ani;
    std::optional<std::stop_callback<IptalKaydedici>> izleyici;
  };

  std::stop_token iptal_;
  Saat::time_point sonAn_ = Saat::time_point::max();
  std::shared_ptr<IptalIzi> iz_;  // none when nobody can cancel
};

inline constexpr const char* kSureDoldu = "context deadline exceeded";
inline constexpr const char* kIptalEdildi = "context canceled";

}  // namespace varnik
