#pragma once
// The texts of abandoned tasks. The library's interface does not say whether it still
// reads the file path and address it was given after SDL_Agent_Connect; a task abandoned
// after its grace may still be at work in the library. So the two ANSI strings of such a
// task live on until its late completion arrives, for the last kEnCok tasks; beyond that
// the oldest are released. Not thread-safe: the client guards it with mu.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "internal/sdl/text.hpp"

namespace varnik::sdl {

class TerkEdilenMetinler {
 public:
  static constexpr std::size_t kEnCok = 64;

  struct Emanet {
    std::uint32_t kimlik = 0;
    AnsiCString dosya;
    AnsiCString ip;
  };

  // Keeps the strings of the task abandoned under `kimlik`. Returns what has to go to make
  // room (nothing while there is room), to be released outside the lock.
  std::deque<Emanet> sakla(std::uint32_t kimlik, AnsiCString dosya, AnsiCString ip);

  // The late completion of `kimlik` arrived: hands back the oldest strings kept for it,
  // to be released outside the lock. Empty when none are kept.
  std::deque<Emanet> birak(std::uint32_t kimlik);

  std::size_t sayi() const noexcept { return emanetler_.size(); }

 private:
  std::deque<Emanet> emanetler_;  // oldest first
};

}  // namespace varnik::sdl
