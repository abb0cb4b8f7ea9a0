#pragma once
// The threads of deferred work. Each piece of work gets a thread of its own, because it
// may wait on the scale for minutes; every thread stays joinable until it has ended, so
// the server can cancel and wait for all of them when it stops.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

#include "internal/ortak/hata.hpp"

namespace varnik::api::detay {

class IsIplikleri {
 public:
  IsIplikleri();
  ~IsIplikleri();  // hepsiniBitir()

  IsIplikleri(const IsIplikleri&) = delete;
  IsIplikleri& operator=(const IsIplikleri&) = delete;

  // Runs `is` on a new thread; `iptal` is fired if hepsiniBitir() comes before the work
  // ends. Fails once hepsiniBitir() has begun, or when no thread can be started.
  Durum baslat(std::stop_source iptal, std::function<void()> is);

  // Fires the stop source of every running work, then joins every thread.
  void hepsiniBitir();

  // Work threads started and not yet joined.
  std::size_t sayi() const;

 private:
  struct Kayit {
    std::thread iplik;
    std::stop_source iptal;
    bool bitti = false;
  };

  // Joins finished threads as they end, so a long-running server does not collect them.
  void topla();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::list<Kayit> kayitlar_;
  bool kapali_ = false;
  std::thread toplayici_;
};

}  // namespace varnik::api::detay
