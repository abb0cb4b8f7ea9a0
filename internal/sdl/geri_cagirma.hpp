#pragma once
// The completion callback. The binding's callback entry (stdcall, five 32-bit words in,
// one out, on Windows) forwards every call here; the scale client routes it.

#include <cstdint>

#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl {

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime, Kelime);

}  // namespace varnik::sdl
