#pragma once
// The signal with which Disconnect and Stop end an exchange: polled by the socket
// loops, and waited on by a delayed callback.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varnik::sim {

class Iptal {
 public:
  void iste() {
    {
      std::lock_guard kilit(mu_);
      istendi_.store(true);
    }
    cv_.notify_all();
  }
  bool istendiMi() const noexcept { return istendi_.load(); }
  // Sleeps for `sure` unless cancelled first; true when cancelled.
  bool bekle(std::chrono::milliseconds sure) {
    std::unique_lock kilit(mu_);
    return cv_.wait_for(kilit, sure, [this] { return istendi_.load(); });
  }

 private:
  std::atomic<bool> istendi_{false};
  std::mutex mu_;
  std::condition_variable cv_;
};

}  // namespace varnik::sim
