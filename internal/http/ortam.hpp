#pragma once
// What every connection of one server shares: the settings, the router, the work queue,
// the open connections, the log of refused work and whether the stop has begun.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "internal/http/kuyruk.hpp"
#include "internal/http/sunucu.hpp"
#include "internal/http/tipler.hpp"
#include "internal/ortak/seyrek_satir.hpp"

namespace varnik::http::detay {

class Oturum;

// The open connections, so the stop can reach each of them and wait until none is left.
class AcikOturumlar {
 public:
  void ekle(const std::shared_ptr<Oturum>& oturum);
  void cikar(const Oturum* oturum);
  std::vector<std::weak_ptr<Oturum>> hepsi() const;
  std::size_t sayi() const;
  // True when no connection is left, false when `sonAn` came first.
  bool bosalanaKadarBekle(std::chrono::steady_clock::time_point sonAn) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::unordered_map<const Oturum*, std::weak_ptr<Oturum>> oturumlar_;
};

struct SunucuOrtami {
  SunucuOrtami(SunucuAyarlari a, Yonlendirici y)
      : ayarlar(std::move(a)), yonlendirici(std::move(y)), kuyruk(ayarlar.eszamanliIs, ayarlar.bekleyenIsSiniri) {}

  const SunucuAyarlari ayarlar;
  const Yonlendirici yonlendirici;
  IsKuyrugu kuyruk;
  AcikOturumlar oturumlar;
  // "istek çalıştırılamadı": a burst beyond the queue's room must not flood the log.
  SeyrekSatir reddedilenIsler;
  // Set once by the graceful stop: no connection is kept alive after its current answer.
  std::atomic<bool> kapaniyor{false};
};

}  // namespace varnik::http::detay
