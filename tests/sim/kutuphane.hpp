#pragma once
// The built SDLSYNC.dll, loaded the way the bridge loads it: by full path from this
// executable's folder, its 18 exports looked up by name.

#include <cstdint>
#include <filesystem>
#include <string>

#include "sim/sdlsync/arayuz.hpp"

namespace varnik::sim::test {

#define SDLSIM_DISA_AKTARIMLAR(X)                                                          \
  X(Create_SDL_TcpAgent) X(Destroy_SDL_TcpAgent) X(SDL_Agent_Start) X(SDL_Agent_Stop)      \
  X(SDL_Agent_Wait) X(SDL_Agent_HasStarted) X(SDL_Agent_Connect) X(SDL_Agent_Disconnect)   \
  X(Create_SDLTask) X(Create_MDSData) X(Destroy_MDSData) X(MDSData_SetItem)                \
  X(MDSData_GetLastError) X(Create_MDSDataPack) X(Destroy_MDSDataPack) X(MDSDataPack_Push) \
  X(MDSDataPack_SaveFile) X(MDSDataPack_GetLastError)

struct Kutuphane {
#define SDLSIM_UYE(ad) disa::ad ad = nullptr;
  SDLSIM_DISA_AKTARIMLAR(SDLSIM_UYE)
#undef SDLSIM_UYE
};

// The loaded library; the first call loads it and fails the whole test program with a
// clear message when it cannot. Before loading, SDLSYNC_SIM_AYAR is pointed at
// ayarDosyasi(), so tests can switch faults while the library is loaded.
const Kutuphane& kutuphane();

// The override file the library re-reads at every call.
const std::filesystem::path& ayarDosyasi();

// The thread's last-error value as the library sets it (Windows last error, errno).
std::uint32_t sonHata();
void sonHataYaz(std::uint32_t kod);

// Platform numbers the library reports.
std::int32_t agErisilemezKodu();
std::int32_t baglantiReddiKodu();
std::int32_t iptalKodu();
std::int32_t zamanAsimiKodu();
std::int32_t gecersizTutamakKodu();

// A library text address as a string ("" for 0).
inline std::string metin(Kelime adres) {
  return adres == 0 ? std::string() : std::string(reinterpret_cast<const char*>(adres));
}
inline Kelime adres(const std::string& s) { return reinterpret_cast<Kelime>(s.c_str()); }

}  // namespace varnik::sim::test
