#pragma once
// The stand-in library with the scale taken out: every data record, pack and file call
// goes to the real binding, while the agent and its tasks are played here and a task
// completes, successfully, inside its own Connect. A send through it costs exactly the
// bridge's pack building and the library's pack work, with no exchange on the wire.

#include <atomic>
#include <cstdint>

#include "internal/sdl/kutuphane.hpp"

namespace varnik::bench {

class HemenBitenKutuphane final : public sdl::Kutuphane {
 public:
  explicit HemenBitenKutuphane(sdl::Kutuphane& gercek) : gercek_(gercek) {}

  Durum yukle() override { return gercek_.yukle(); }
  sdl::Cagri cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) override;
  sdl::Kelime geriCagirma() const override;

 private:
  sdl::Kutuphane& gercek_;
  std::atomic<bool> calisiyor_{false};
  std::atomic<std::uint32_t> sonKimlik_{0};
};

}  // namespace varnik::bench
