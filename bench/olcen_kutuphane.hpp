#pragma once
// The real binding with a stopwatch on each task: the time from SDL_Agent_Connect to the
// library's completion callback is the scale's own work for the task (the exchange with
// it), measured where the library does it. Everything else passes through unchanged.
// One task at a time: the stopwatch is shared, as the client runs one operation at a time.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "internal/sdl/kutuphane.hpp"

namespace varnik::bench {

class OlcenKutuphane final : public sdl::Kutuphane {
 public:
  explicit OlcenKutuphane(sdl::Kutuphane& gercek) : gercek_(gercek) {}

  Durum yukle() override { return gercek_.yukle(); }
  sdl::Cagri cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) override;
  sdl::Kelime geriCagirma() const override;

  // Sum and count of the task times measured so far.
  std::chrono::nanoseconds toplamGorevSuresi() const { return std::chrono::nanoseconds(toplamNs_.load()); }
  std::uint64_t gorevSayisi() const { return sayi_.load(); }

 private:
  static sdl::Kelime geriCagirmaGirisi(sdl::Kelime, sdl::Kelime, sdl::Kelime, sdl::Kelime, sdl::Kelime);

  sdl::Kutuphane& gercek_;
  std::atomic<std::int64_t> toplamNs_{0};
  std::atomic<std::uint64_t> sayi_{0};
};

}  // namespace varnik::bench
