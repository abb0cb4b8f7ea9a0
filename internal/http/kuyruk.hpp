#pragma once
// The queue of deferred work: what happens to a request that must wait for the scale.
//
// A request's road while the scale is busy: the I/O thread reads it within the read
// limits and hands it to the router. Validation answers at once; work that needs the
// scale comes back as an ErtelenmisIs, whose deadline (the API's 60 seconds) already runs
// from that moment. The connection puts it here, keeps one read pending to notice the
// client leaving, and waits. Work begins in arrival order, at most `eszamanli` at once
// (serve: one, since the scale link runs one operation at a time anyway), each on a
// thread of the IplikHavuzu. It waits here, not on a thread of its own, so that a burst
// costs no thread per request (on a 32-bit system their stacks use up the address space).
// A work that cannot be queued (more than `bekleyenSiniri` wait, serve: 4096; the stop
// has begun; no thread can be started) is refused at once, and so is one whose client
// goes away while it waits: it leaves the queue without waiting for its turn. A refusal
// is the work's own answer (ErtelenmisIs::reddet). Once begun, work runs to its end and
// sees its client leaving, its deadline and the server's end through its own context;
// its answer goes back to the connection's I/O thread. At the end of the graceful stop
// (serve: 5 seconds) the queue hands out nothing more (durdur): only the work running
// then finishes, and what still waits is refused when the server ends.
//
// The queue knows nothing of HTTP: any producer hands it a stop source, the work and
// its refusal.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "internal/http/iplik_havuzu.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::http {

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
  // that the work was not queued (the queue is full, it no longer hands out work, no
  // thread can run it, or `iptal` had fired already); `reddet` is then not called.
  // Whatever `is` or `reddet` throws is logged and goes no further.
  Durum ekle(std::stop_source iptal, std::function<void()> is, Reddet reddet);

  // Hands out nothing more: no waiting work begins and no new work is taken; the work
  // running now goes on to its end. What waits stays queued until its stop source fires
  // or hepsiniBitir() refuses it.
  void durdur();

  // durdur(), then refuses every waiting work (through its stop source), fires the stop
  // of the running ones, lets them end and joins every thread.
  void hepsiniBitir();

  std::size_t bekleyen() const;  // queued, not yet begun
  std::size_t calisan() const;   // begun, not yet ended
  std::size_t iplikSayisi() const { return iplikler_.iplikSayisi(); }

 private:
  struct Giris;
  struct Dusurucu {
    IsKuyrugu* kuyruk;
    Giris* giris;
    void operator()() const noexcept;
  };
  enum class Evre { Hazirlaniyor, Bekliyor, Basladi, Dusuruldu };
  struct Giris {
    std::stop_source iptal;
    std::function<void()> is;
    Reddet reddet;
    Evre evre = Evre::Hazirlaniyor;
    std::list<std::shared_ptr<Giris>>::iterator yer;  // while bekliyor
    // Declared last, destroyed first: a drop still running on another thread ends
    // before the rest of the entry goes.
    std::optional<std::stop_callback<Dusurucu>> izleyici;
  };

  void dusur(Giris& giris) noexcept;
  // Runs queued work until none is left or the queue no longer hands out work; one such
  // loop per running slot.
  void calis();
  // Under mu_: whether another loop may start, and counts it as started.
  bool yuvaAl();

  const std::size_t eszamanli_;
  const std::size_t bekleyenSiniri_;

  mutable std::mutex mu_;
  std::list<std::shared_ptr<Giris>> kuyruk_;
  std::size_t hazirlanan_ = 0;  // being queued by ekle, counted against the limit
  std::size_t dongu_ = 0;       // loops of calis() started and not yet left
  std::size_t calisan_ = 0;
  std::list<std::shared_ptr<Giris>> calisanlar_;
  bool durdu_ = false;  // durdur(): nothing begins, nothing is taken

  // Declared last, stopped first (hepsiniBitir in the destructor) while the rest lives.
  detay::IplikHavuzu iplikler_;
};

}  // namespace varnik::http
