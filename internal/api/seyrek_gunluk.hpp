#pragma once
// A log line for events a stranger can cause at will (refused requests, wrong keys): the
// first one in full, then at most one line a minute with how many came since, so that
// sending on and on cannot fill the disk.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/ortak/log.hpp"

namespace varnik::api {

class SeyrekGunluk {
 public:
  using Saat = std::chrono::steady_clock;
  using SaatOku = std::function<Saat::time_point()>;
  using Yazici = std::function<void(std::string_view satir)>;

  static constexpr std::chrono::minutes kAralik{1};

  // The clock and the writer are the process's own unless a test hands in others.
  explicit SeyrekGunluk(SaatOku saat = &Saat::now, Yazici yazici = {})
      : saat_(std::move(saat)), yazici_(std::move(yazici)) {
    if (!yazici_) yazici_ = [](std::string_view satir) { logla(satir); };
  }

  // Counts one event; when a line is due, writes `satir(since)` with the events since the
  // last line (0 for the first). Any thread; the lock is held only for the count, never
  // while the line is made or written.
  template <class SatirYap>
  void kaydet(const SatirYap& satir) {
    std::uint64_t sayi = 0;
    {
      std::lock_guard k(mu_);
      const auto simdi = saat_();
      if (sonSatir_) {
        ++sonSatirdanBeri_;
        if (simdi - *sonSatir_ < kAralik) return;
        sayi = std::exchange(sonSatirdanBeri_, 0);
      }
      sonSatir_ = simdi;
    }
    yazici_(satir(sayi));
  }

 private:
  SaatOku saat_;
  Yazici yazici_;
  std::mutex mu_;
  std::optional<Saat::time_point> sonSatir_;
  std::uint64_t sonSatirdanBeri_ = 0;
};

}  // namespace varnik::api
