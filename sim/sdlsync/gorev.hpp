#pragma once
// A task as Create_SDLTask made it: the library's own copy of everything the caller passed.

#include <cstdint>
#include <string>

#include "sim/sdlsync/arayuz.hpp"

namespace varnik::sim {

struct Gorev {
  Kelime kod;
  std::string dosya;  // ANSI bytes of the path
  std::string ip;     // dotted-decimal text as given
  std::uint16_t port;
  GeriCagirma geriCagirma;  // may be null: then nobody hears of the end
};

}  // namespace varnik::sim
