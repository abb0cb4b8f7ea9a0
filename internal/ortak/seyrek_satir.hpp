#pragma once
// A log line that can come in bursts: the first one is written, then at most one an
// interval with how many came since, so that a flood of the same event (another site's
// page that keeps sending, a burst of requests beyond the queue's room) cannot fill the
// disk. Callers build the line; this only decides when one is due.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace varnik {

class SeyrekSatir {
 public:
  using Saat = std::chrono::steady_clock;
  using SaatOku = std::function<Saat::time_point()>;

  static constexpr std::chrono::minutes kAralik{1};

  // The process's clock unless a test hands in another.
  explicit SeyrekSatir(SaatOku saat = &Saat::now) : saat_(std::move(saat)) {}

  // Counts one event. Empty when no line is due; otherwise 0 for the very first line,
  // and for a later one how many events came since the last line, this one included.
  // Any thread; the lock is held only for the count.
  std::optional<std::uint64_t> say();

 private:
  SaatOku saat_;
  std::mutex mu_;
  std::optional<Saat::time_point> sonSatir_;
  std::uint64_t sonSatirdanBeri_ = 0;
};

}  // namespace varnik
