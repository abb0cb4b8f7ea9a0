#pragma once
// The stand-in SDLSYNC.dll as its callers see it: the word type, the calling convention,
// the 18 exports, the completion callback and the task record it points at. The library
// itself and the tests that load it both build from this header.

#include <cstdint>

namespace varnik::sim {

#if defined(_WIN32)
// The Windows library is 32-bit: every argument and result is one 32-bit word, and the
// exports and the callback clean up their own arguments.
using Kelime = std::uint32_t;
#define SDLSIM_CAGRI __stdcall
#else
// Natively a word is pointer-sized, so that addresses fit.
using Kelime = std::uintptr_t;
#define SDLSIM_CAGRI
#endif
static_assert(sizeof(void*) <= sizeof(Kelime), "a library word must hold an address");

// Completion callback: connection id, task state, address of a GorevKaydi, two unused words.
using GeriCagirma = Kelime(SDLSIM_CAGRI*)(Kelime, Kelime, Kelime, Kelime, Kelime);

// The record a completion points at: eleven 32-bit words, valid during the callback only.
struct GorevKaydi {
  std::uint32_t ControlCode;   // the task code
  std::uint32_t DataCounted;   // products in the pack (dwlPLU), else 0
  std::uint32_t DataCur;       // products the scale accepted
  std::uint32_t TaskState;     // the state passed to the callback
  std::int32_t TaskError;      // offset 16
  std::int32_t SysErrorCode;   // offset 20
  std::uint32_t Port;
  std::uint32_t ConnID;
  std::uint32_t Address;       // address of the ip text on 32-bit builds, else 0
  std::uint32_t Filename;      // address of the file path on 32-bit builds, else 0
  std::uint32_t Extra;
};
static_assert(sizeof(GorevKaydi) == 44);

inline constexpr Kelime kVeriTuruPLU = 2;  // the only data and pack kind there is

// Task codes the library carries out.
inline constexpr Kelime kGorevUrunGonder = 2;  // dwlPLU
inline constexpr Kelime kGorevBilgiAl = 61;    // uplINF
inline constexpr Kelime kGorevTumunuSil = 92;  // clrPLU

inline constexpr Kelime kDurumBitti = 6;  // tsStopped: the task has ended

// TaskError values.
enum GorevHatasi : std::int32_t {
  kHataYok = 0,
  kDosyaYok = 1,
  kDesteklenmeyenIslem = 2,
  kVeriGonderilemedi = 3,
  kBozukVeri = 4,
  kVeriCokUzun = 5,
  kVeriBos = 6,
};

// The exports, as function pointer types in their argument order.
namespace disa {
using Create_SDL_TcpAgent = Kelime(SDLSIM_CAGRI*)();
using Destroy_SDL_TcpAgent = Kelime(SDLSIM_CAGRI*)(Kelime agent);
using SDL_Agent_Start = Kelime(SDLSIM_CAGRI*)(Kelime agent, Kelime bosMetin, Kelime bir);
using SDL_Agent_Stop = Kelime(SDLSIM_CAGRI*)(Kelime agent);
using SDL_Agent_Wait = Kelime(SDLSIM_CAGRI*)(Kelime agent, Kelime ms);
using SDL_Agent_HasStarted = Kelime(SDLSIM_CAGRI*)(Kelime agent);
using SDL_Agent_Connect = Kelime(SDLSIM_CAGRI*)(Kelime agent, Kelime baglantiNoAdresi, Kelime task);
using SDL_Agent_Disconnect = Kelime(SDLSIM_CAGRI*)(Kelime agent, Kelime baglantiNo, Kelime bir);
using Create_SDLTask = Kelime(SDLSIM_CAGRI*)(Kelime kod, Kelime dosya, Kelime ip, Kelime port,
                                              Kelime sifir, Kelime geriCagirma, Kelime bir);
using Create_MDSData = Kelime(SDLSIM_CAGRI*)(Kelime tur);
using Destroy_MDSData = Kelime(SDLSIM_CAGRI*)(Kelime veri);
using MDSData_SetItem = Kelime(SDLSIM_CAGRI*)(Kelime veri, Kelime alanNo, Kelime deger);
using MDSData_GetLastError = Kelime(SDLSIM_CAGRI*)(Kelime veri);
using Create_MDSDataPack = Kelime(SDLSIM_CAGRI*)(Kelime tur);
using Destroy_MDSDataPack = Kelime(SDLSIM_CAGRI*)(Kelime paket);
using MDSDataPack_Push = Kelime(SDLSIM_CAGRI*)(Kelime paket, Kelime veri);
using MDSDataPack_SaveFile = Kelime(SDLSIM_CAGRI*)(Kelime paket, Kelime yol);
using MDSDataPack_GetLastError = Kelime(SDLSIM_CAGRI*)(Kelime paket);
}  // namespace disa

}  // namespace varnik::sim
