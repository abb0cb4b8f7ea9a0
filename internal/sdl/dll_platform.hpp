#pragma once
// What dll_common.cpp needs of the platform's binding (dll_posix.cpp, dll_windows.cpp).
// Private to the binding (dll_*) and its own tests; system texts come from ortak/sistem.

#include <cstdint>
#include <initializer_list>

#include "internal/ortak/hata.hpp"
#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl::detay {

// The completion callback entry as the library calls it.
#ifdef _WIN32
using GeriCagirmaIslevi = std::uint32_t(__stdcall*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                                    std::uint32_t, std::uint32_t);
#else
using GeriCagirmaIslevi = Kelime (*)(Kelime, Kelime, Kelime, Kelime, Kelime);
#endif

// The entry itself, whether or not the library has been bound.
GeriCagirmaIslevi geriCagirmaGirisi() noexcept;

// The single run of the binding: finds, loads and resolves SDLSYNC.dll.
Durum loadDLL();

// loadDLL names the path it settled on, before it examines the file.
void kutuphaneYolunuKaydet(std::string yol);

// Calls a bound export. Before a successful loadDLL it makes no call and reports the
// platform's "procedure not found" number instead.
Cagri cagirBagli(Islev islev, std::initializer_list<Kelime> argumanlar) noexcept;

// callbackPtr: 0 until loadDLL has created it.
Kelime callbackPtr() noexcept;

}  // namespace varnik::sdl::detay
