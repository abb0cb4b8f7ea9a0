/*
 * Measures the time from a Connect call to the stopped callback while passing calls on to the
 * wrapped library. geriCagirma hands out this class's own entry point and remembers the real one,
 * which the entry calls after adding to the totals. The single start stamp is shared, so a span
 * belongs to one task only when tasks do not overlap.
 */
#include "bench/olcen_kutuphane.hpp"

namespace varnik::bench {
namespace {

using Giris = sdl::Kelime (*)(sdl::Kelime, sdl::Kelime, sdl::Kelime, sdl::Kelime, sdl::Kelime);

// The callback has no context word of ours, so what it needs lives here; there is one
// measuring library per process.
std::atomic<OlcenKutuphane*> etkin{nullptr};
std::atomic<Giris> asilGiris{nullptr};
std::atomic<std::int64_t> baslangicNs{0};

std::int64_t simdiNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

sdl::Kelime OlcenKutuphane::geriCagirma() const {
  etkin = const_cast<OlcenKutuphane*>(this);
  asilGiris = reinterpret_cast<Giris>(gercek_.geriCagirma());
  return reinterpret_cast<sdl::Kelime>(&OlcenKutuphane::geriCagirmaGirisi);
}

sdl::Kelime OlcenKutuphane::geriCagirmaGirisi(sdl::Kelime connID, sdl::Kelime state, sdl::Kelime pTask, sdl::Kelime a4,
                                              sdl::Kelime a5) {
  if (state == sdl::tsStopped) {
    // Taking the stamp also clears it, so a repeated stopped callback adds nothing.
    if (const std::int64_t bas = baslangicNs.exchange(0); bas != 0) {
      if (OlcenKutuphane* k = etkin.load()) {
        k->toplamNs_ += simdiNs() - bas;
        ++k->sayi_;
      }
    }
  }
  const Giris g = asilGiris.load();
  return g ? g(connID, state, pTask, a4, a5) : 0;
}

sdl::Cagri OlcenKutuphane::cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) {
  // Stamped before forwarding, because a task may complete inside Connect.
  if (islev == sdl::Islev::Connect) baslangicNs = simdiNs();
  return gercek_.cagir(islev, argumanlar);
}

}  // namespace varnik::bench
