#pragma once
// What the binding (dll_common.cpp) needs of the platform (dll_posix.cpp,
// dll_windows.cpp): open a library by its full path, look up an export by name, call an
// export, and the callback entry as the library calls it. The whole policy (which path,
// which messages, the order of the exports) lives in dll_common.cpp. Private to the
// binding and its own tests; system texts come from ortak/sistem.

#include <cstdint>
#include <filesystem>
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

// The single run of the binding: finds, loads and resolves SDLSYNC.dll (dll_common.cpp).
Durum loadDLL();

// Calls a bound export. Before a successful loadDLL it makes no call and reports the
// platform's "procedure not found" number instead.
Cagri cagirBagli(Islev islev, std::initializer_list<Kelime> argumanlar) noexcept;

// callbackPtr: 0 until loadDLL has created it.
Kelime callbackPtr() noexcept;

// --- the platform's half ---

// A loaded library; never unloaded.
using KutuphaneTutamaci = void*;

// Whether the file at `yol` can be examined (it exists and its folder is reachable).
bool dosyaIncelenebilir(const std::filesystem::path& yol);

// Loads the library with the system's ordinary loader; the system error (its number and
// text) when that fails.
Sonuclu<KutuphaneTutamaci> kutuphaneAc(const std::filesystem::path& yol);

// The address of export `ad`; the system error when the library lacks it.
Sonuclu<const void*> disaAktarimBul(KutuphaneTutamaci dll, const char* ad);

// Calls the export at `adres` with the words; the thread's last-error number is set to 0
// just before the call and read just after it.
Cagri platformCagir(const void* adres, std::initializer_list<Kelime> argumanlar) noexcept;

// The number cagirBagli reports for an export that is not bound.
std::uint32_t islevYokKodu() noexcept;

}  // namespace varnik::sdl::detay
