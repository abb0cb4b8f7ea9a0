#include "bench/hemen_biten_kutuphane.hpp"

#include <vector>

#include "internal/sdl/geri_cagirma.hpp"

namespace varnik::bench {
namespace {

// Never handed to the real library: the calls that would take them are answered here.
constexpr sdl::Kelime kAjan = 0xA6E7;
constexpr sdl::Kelime kGorev = 0x7A5C;

}  // namespace

sdl::Kelime HemenBitenKutuphane::geriCagirma() const { return reinterpret_cast<sdl::Kelime>(&sdl::onTask); }

sdl::Cagri HemenBitenKutuphane::cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) {
  using sdl::Islev;
  switch (islev) {
    case Islev::CreateAgent: return {kAjan, 0};
    case Islev::Start: calisiyor_ = true; return {1, 0};
    case Islev::Stop: calisiyor_ = false; return {1, 0};
    case Islev::HasStarted: return {calisiyor_ ? 1u : 0u, 0};
    case Islev::DestroyAgent:
    case Islev::Wait:
    case Islev::Disconnect: return {1, 0};
    case Islev::CreateTask: return {kGorev, 0};
    case Islev::Connect: {
      const std::vector<sdl::Kelime> a(argumanlar);
      const std::uint32_t kimlik = ++sonKimlik_;
      *reinterpret_cast<std::uint32_t*>(a.at(1)) = kimlik;
      // Before Connect returns, as a library may: the client finds it among the early ones.
      sdl::rawTask kayit{};
      kayit.TaskState = static_cast<std::uint32_t>(sdl::tsStopped);
      kayit.ConnID = kimlik;
      sdl::onTask(kimlik, sdl::tsStopped, reinterpret_cast<sdl::Kelime>(&kayit), 0, 0);
      return {1, 0};
    }
    default: return gercek_.cagir(islev, argumanlar);
  }
}

}  // namespace varnik::bench
