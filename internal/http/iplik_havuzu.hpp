#pragma once
// The threads of deferred work. A piece of work may wait for minutes, so none waits
// behind another: each runs at once, on an idle thread when there is one and on a new
// thread otherwise. A thread that finishes stays for a while to take the next piece,
// since starting and ending a thread for every request costs more than a short piece of
// work. Every thread is joined: an idle one that is no longer needed by the collector,
// all of them when the server stops.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

#include "internal/ortak/hata.hpp"

namespace varnik::http::detay {

class IplikHavuzu {
 public:
  // At most `enCokBosta` threads wait for work, each for at most `bosBekleme`.
  explicit IplikHavuzu(std::size_t enCokBosta = 16,
                       std::chrono::milliseconds bosBekleme = std::chrono::seconds(10));
  ~IplikHavuzu();  // hepsiniBitir()

  IplikHavuzu(const IplikHavuzu&) = delete;
  IplikHavuzu& operator=(const IplikHavuzu&) = delete;

  // Runs `is` at once on a thread of its own; `iptal` is fired if hepsiniBitir() comes
  // before the work ends. Fails once hepsiniBitir() has begun, or when the work has no
  // thread and none can be started.
  Durum baslat(std::stop_source iptal, std::function<void()> is);

  // Fires the stop source of every accepted work, lets each of them end, then joins
  // every thread.
  void hepsiniBitir();

  // Pieces of work accepted and not yet ended.
  std::size_t sayi() const;

  // Threads started and not yet joined, idle ones included.
  std::size_t iplikSayisi() const;

 private:
  struct Is {
    std::list<std::stop_source>::iterator iptal;
    std::function<void()> calistir;
  };
  struct Iplik {
    std::thread iplik;
    bool bitti = false;
  };

  void calis(std::list<Iplik>::iterator kendisi);
  // Joins threads that have left, so a long-running server does not collect them.
  void topla();

  const std::size_t enCokBosta_;
  const std::chrono::milliseconds bosBekleme_;

  mutable std::mutex mu_;
  std::condition_variable isVar_;     // work queued, or the stop
  std::condition_variable ayrilan_;   // a thread has left, or the stop
  std::deque<Is> kuyruk_;
  std::list<std::stop_source> etkin_;  // every accepted work that has not ended
  std::list<Iplik> iplikler_;
  std::size_t bosta_ = 0;  // threads waiting on isVar_
  bool kapali_ = false;
  std::thread toplayici_;
};

}  // namespace varnik::http::detay
