#pragma once
// The queue of deferred work. A burst of requests must not cost a thread each (on a
// 32-bit system their stacks use up the address space), so work waits here, in arrival
// order, and at most `eszamanli` pieces run at once, each on a thread of IsIplikleri.
// With one at a time the order of running is exactly the order of arrival. Work whose
// stop source fires while it still waits is dropped from the queue and refused at once,
// without waiting for its turn.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "internal/http/isler.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::http::detay {

class IsKuyrugu {
 public:
  // `eszamanli`: pieces of work that run at once, 0 for no limit (each at once on a
  // thread of its own). `bekleyenSiniri`: pieces that may wait beyond those.
  IsKuyrugu(std::size_t eszamanli, std::size_t bekleyenSiniri);
  ~IsKuyrugu();  // hepsiniBitir()

  IsKuyrugu(const IsKuyrugu&) = delete;
  IsKuyrugu& operator=(const IsKuyrugu&) = delete;

  using Reddet = std::function<void(const Hata& neden)>;

  // Queues `is`. When `iptal` fires before its turn, it is taken out of the queue and
  // `reddet` is called with "context canceled", on the thread that fired it; once begun,
  // the work runs to its end and sees the stop through its own token. An error means
  // that the work was not queued (the queue is full, the stop has begun, no thread can
  // run it, or `iptal` had fired already); `reddet` is then not called.
  Durum ekle(std::stop_source iptal, std::function<void()> is, Reddet reddet);

  // Refuses every waiting work (through its stop source), fires the stop of the running
  // ones, lets them end and joins every thread.
  void hepsiniBitir();

  std::size_t bekleyen() const;  // queued, not yet begun
  std::size_t calisan() const;   // begun, not yet ended
  std::size_t iplikSayisi() const { return iplikler_.iplikSayisi(); }

 private:
  struct Kayit;
  struct Dusurucu {
    IsKuyrugu* kuyruk;
    Kayit* kayit;
    void operator()() const noexcept;
  };
  enum class Evre { Hazirlaniyor, Bekliyor, Basladi, Dusuruldu };
  struct Kayit {
    std::stop_source iptal;
    std::function<void()> is;
    Reddet reddet;
    Evre evre = Evre::Hazirlaniyor;
    std::list<std::shared_ptr<Kayit>>::iterator yer;  // while bekliyor
    // Declared last, destroyed first: a drop still running on another thread ends
    // before the rest of the record goes.
    std::optional<std::stop_callback<Dusurucu>> izleyici;
  };

  void dusur(Kayit& kayit);
  // Runs queued work until none is left; one such loop per running slot.
  void calis();
  // Under mu_: whether another loop may start, and counts it as started.
  bool yuvaAl();

  const std::size_t eszamanli_;
  const std::size_t bekleyenSiniri_;

  mutable std::mutex mu_;
  std::list<std::shared_ptr<Kayit>> kuyruk_;
  std::size_t hazirlanan_ = 0;  // being queued by ekle, counted against the limit
  std::size_t dongu_ = 0;       // loops of calis() started and not yet left
  std::size_t calisan_ = 0;
  std::list<std::shared_ptr<Kayit>> calisanlar_;
  bool kapali_ = false;

  // Declared last, stopped first (hepsiniBitir in the destructor) while the rest lives.
  IsIplikleri iplikler_;
};

}  // namespace varnik::http::detay
