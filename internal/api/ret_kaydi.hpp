#pragma once
// The requests the bridge turned away (400, 401, 403, 409, 415, 429), as the status route
// shows them: the last ones with their reason, newest first, and a log that writes at
// most one line a minute with how many came since. Fed from the one place where every
// answer of the router leaves it, so a refusal made anywhere behind it is seen here.
// The refusals of a guard that keeps a log of its own (another site's page, 403; a missing
// or wrong access key, 401 and 429) are listed but not logged a second time.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/tipler.hpp"
#include "internal/ortak/seyrek_satir.hpp"

namespace varnik::api {

struct RetSatiri {
  std::chrono::system_clock::time_point zaman;
  std::string yontem;
  std::string yol;      // without the query, cut when long
  std::string istemci;  // the client's address
  unsigned durum = 0;
  std::string hataMesaji;
  std::string ayrinti;
};

class RetKaydi {
 public:
  using Saat = SeyrekSatir::Saat;
  using SaatOku = SeyrekSatir::SaatOku;
  using Yazici = std::function<void(std::string_view satir)>;

  static constexpr std::size_t kSonRetSiniri = 20;
  // The statuses of a refusal, in ascending order.
  static constexpr std::array<unsigned, 6> kRetDurumlari = {400, 401, 403, 409, 415, 429};

  // Whether an answer of this status is a refusal of the request.
  static bool retMi(unsigned durum) noexcept;
  // Whether this log writes it: the refusals that nothing else logs (400, 409, 415).
  static bool logaYazilirMi(unsigned durum) noexcept;

  // The clock and the writer are the process's own unless a test hands in others.
  explicit RetKaydi(SaatOku saat = &Saat::now, Yazici yazici = {});

  // Records the answer when it is a refusal, with the message and "ayrinti" of its JSON
  // body. Any thread; the lock is held only to store it, never while writing the log.
  void gozle(const http::HttpIstek& istek, const http::HttpYanit& yanit);

  // At most kSonRetSiniri, newest first.
  std::vector<RetSatiri> sonReddedilenler() const;

  // The refusals since start by status, in the order of kRetDurumlari.
  std::array<std::uint64_t, kRetDurumlari.size()> retSayilari() const;

 private:
  SeyrekSatir seyrek_;
  Yazici yazici_;
  mutable std::mutex mu_;
  std::deque<RetSatiri> son_;  // newest first
  std::array<std::uint64_t, kRetDurumlari.size()> sayilar_{};
};

}  // namespace varnik::api
