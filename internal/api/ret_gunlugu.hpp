#pragma once
// The log of requests turned away as another site's: the first one in full, then at most
// one line a minute with how many came since, so a hostile page that keeps sending cannot
// fill the disk.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "internal/http/tipler.hpp"

namespace varnik::api {

class RetGunlugu {
 public:
  using Saat = std::chrono::steady_clock;
  using SaatOku = std::function<Saat::time_point()>;
  using Yazici = std::function<void(std::string_view satir)>;

  static constexpr std::chrono::minutes kAralik{1};

  // The clock and the writer are the process's own unless a test hands in others.
  explicit RetGunlugu(SaatOku saat = &Saat::now, Yazici yazici = {});

  // Counts one refused request and writes a line when one is due. Any thread; the lock is
  // held only for the count, never while writing.
  void kaydet(const http::HttpIstek& istek);

 private:
  SaatOku saat_;
  Yazici yazici_;
  std::mutex mu_;
  std::optional<Saat::time_point> sonSatir_;
  std::uint64_t sonSatirdanBeri_ = 0;
};

}  // namespace varnik::api
