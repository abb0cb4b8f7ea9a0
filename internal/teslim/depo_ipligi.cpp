#include "internal/teslim/depo_ipligi.hpp"

#include <exception>
#include <utility>

#include "internal/ortak/log.hpp"

namespace varnik::teslim {

DepoIpligi::DepoIpligi(std::chrono::milliseconds bostaAraligi, Is bosta)
    : bostaAraligi_(bostaAraligi), bosta_(std::move(bosta)) {}

DepoIpligi::~DepoIpligi() { durdur(); }

bool DepoIpligi::ekle(Is is) {
  {
    std::lock_guard k(mu_);
    if (duruyor_) return false;
    // Started with its first work: a bridge that is never asked for a delivery has no
    // thread (nor its memory) for it.
    if (!iplik_.joinable()) iplik_ = std::thread([this] { calis(); });
    isler_.push_back(std::move(is));
  }
  cv_.notify_one();
  return true;
}

void DepoIpligi::durdur() {
  std::thread iplik;
  {
    std::lock_guard k(mu_);
    duruyor_ = true;
    if (std::this_thread::get_id() != iplik_.get_id()) iplik.swap(iplik_);
  }
  cv_.notify_one();
  if (iplik.joinable()) iplik.join();
}

void DepoIpligi::calis() {
  // The idle work is due every interval whether or not work kept coming meanwhile.
  auto sonraki = std::chrono::steady_clock::now() + bostaAraligi_;
  std::unique_lock k(mu_);
  for (;;) {
    if (bosta_ && std::chrono::steady_clock::now() >= sonraki) {
      k.unlock();
      guvenle(bosta_);
      sonraki = std::chrono::steady_clock::now() + bostaAraligi_;
      k.lock();
      continue;
    }
    if (isler_.empty()) {
      if (duruyor_) return;
      cv_.wait_until(k, sonraki, [&] { return !isler_.empty() || duruyor_; });
      continue;
    }
    Is is = std::move(isler_.front());
    isler_.pop_front();
    k.unlock();
    guvenle(is);
    is = nullptr;  // its captures go here, not under the lock
    k.lock();
  }
}

void DepoIpligi::guvenle(const Is& is) noexcept {
  // One piece of work that throws must not take the thread, and the store, with it.
  try {
    is();
  } catch (const std::exception& e) {
    loglaf("teslim deposu: beklenmeyen hata: {}", e.what());
  } catch (...) {
    loglaf("teslim deposu: beklenmeyen hata");
  }
}

}  // namespace varnik::teslim
