/*
 * Parks the string pairs of abandoned tasks in a queue and gives entries up by move, either pushed
 * out by newer ones or claimed by number, so that freeing their heap buffers is left to the
 * caller.
 */
#include "internal/sdl/terk_edilen.hpp"

#include <algorithm>
#include <utility>

namespace varnik::sdl {

std::deque<TerkEdilenMetinler::Emanet> TerkEdilenMetinler::sakla(std::uint32_t kimlik, AnsiCString dosya,
                                                                  AnsiCString ip) {
  std::deque<Emanet> giden;
  emanetler_.push_back(Emanet{kimlik, std::move(dosya), std::move(ip)});
  while (emanetler_.size() > kEnCok) {
    giden.push_back(std::move(emanetler_.front()));
    emanetler_.pop_front();
  }
  return giden;
}

std::deque<TerkEdilenMetinler::Emanet> TerkEdilenMetinler::birak(std::uint32_t kimlik) {
  std::deque<Emanet> giden;
  const auto it = std::find_if(emanetler_.begin(), emanetler_.end(),
                               [&](const Emanet& e) { return e.kimlik == kimlik; });
  if (it == emanetler_.end()) return giden;
  giden.push_back(std::move(*it));
  // The entry was moved from above, so erasing it frees no text.
  emanetler_.erase(it);
  return giden;
}

}  // namespace varnik::sdl
