#pragma once
// The communication agent: it runs the exchanges of connected tasks, each on a thread of
// its own, and reports their ends through the tasks' callbacks. Every thread it starts
// is joined before Destroy returns, so no callback follows Destroy.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/sdlsync/ayar.hpp"
#include "sim/sdlsync/gorev.hpp"
#include "sim/sdlsync/iptal.hpp"
#include "sim/sdlsync/ortam.hpp"

namespace varnik::sim {

class Ajan : public std::enable_shared_from_this<Ajan> {
 public:
  Ajan() = default;
  Ajan(const Ajan&) = delete;
  Ajan& operator=(const Ajan&) = delete;
  ~Ajan();

  void baslat();
  // Ends every exchange in flight (their callbacks still come, with TaskError 3) and
  // refuses new connections until the next start.
  void durdur();
  bool calisiyorMu() const;
  // True once no exchange is left, false when `sure` passed first.
  bool bekle(std::chrono::milliseconds sure);
  // Stops and joins every thread; afterwards no callback is made.
  void sonlandir();

  // Writes the new connection id to `noYeri` and starts the exchange. With the callback
  // mode "erken" it returns only after the completion callback has been made.
  std::expected<void, SistemHatasi> baglan(const Gorev& gorev, std::uint32_t* noYeri, const Ayarlar& ayar);
  // Aborts that exchange if it is still running; false when there is none.
  bool kes(std::uint32_t no);

 private:
  struct Baglanti {
    std::uint32_t no;
    std::shared_ptr<Iptal> iptal;
    std::thread is;
    bool bitti = false;  // the thread has made its last callback
  };
  struct Sinyal;

  void isle(Gorev gorev, std::uint32_t no, std::shared_ptr<Iptal> iptal, GeriCagirmaModu mod,
            std::chrono::milliseconds sure, std::chrono::milliseconds dosyaTutma, std::shared_ptr<Sinyal> erken);
  bool yokEdildiMi() const;
  void bittiIsaretle(std::uint32_t no);
  // Joins (outside the lock) the threads that have finished.
  void bitenleriTopla();
  static void katil(std::list<Baglanti>& liste);

  mutable std::mutex mu_;
  std::condition_variable bittiCv_;
  bool calisiyor_ = false;
  bool sonlandi_ = false;   // Destroy has begun: no new connections
  bool yokEdildi_ = false;  // Destroy has returned: no more callbacks
  std::list<Baglanti> baglantilar_;
};

}  // namespace varnik::sim
