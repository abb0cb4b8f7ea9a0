#pragma once
// The completion callback. The binding's callback entry (stdcall, five 32-bit words in,
// one out, on Windows) forwards every call here; the scale client defines it
// (geri_cagirma.cpp) and routes it. A test that links only the binding defines its own.

#include <cstdint>

#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl {

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime, Kelime);

}  // namespace varnik::sdl
