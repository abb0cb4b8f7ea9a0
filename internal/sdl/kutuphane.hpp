#pragma once
// The seam between the scale client and the library binding: what the client needs of
// SDLSYNC.dll. The product plugs in the real binding (dll.hpp); tests plug in a scripted
// library.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

// One argument or result word of the library: 32 bits in the Windows product; natively
// pointer-sized, so that addresses fit.
using Kelime = std::uintptr_t;

// The 18 exports, in binding order.
enum class Islev : std::uint8_t {
  CreateAgent,   // Create_SDL_TcpAgent
  DestroyAgent,  // Destroy_SDL_TcpAgent
  Start,         // SDL_Agent_Start
  Stop,          // SDL_Agent_Stop
  Wait,          // SDL_Agent_Wait
  Connect,       // SDL_Agent_Connect
  Disconnect,    // SDL_Agent_Disconnect
  HasStarted,    // SDL_Agent_HasStarted
  CreateTask,    // Create_SDLTask
  CreateData,    // Create_MDSData
  DestroyData,   // Destroy_MDSData
  SetItem,       // MDSData_SetItem
  DataErr,       // MDSData_GetLastError
  CreatePack,    // Create_MDSDataPack
  DestroyPack,   // Destroy_MDSDataPack
  Push,          // MDSDataPack_Push
  SaveFile,      // MDSDataPack_SaveFile
  PackErr,       // MDSDataPack_GetLastError
};
inline constexpr std::size_t kIslevSayisi = 18;

inline constexpr std::array<const char*, kIslevSayisi> kDisaAktarimAdlari = {
    "Create_SDL_TcpAgent", "Destroy_SDL_TcpAgent", "SDL_Agent_Start",      "SDL_Agent_Stop",
    "SDL_Agent_Wait",      "SDL_Agent_Connect",    "SDL_Agent_Disconnect", "SDL_Agent_HasStarted",
    "Create_SDLTask",      "Create_MDSData",       "Destroy_MDSData",      "MDSData_SetItem",
    "MDSData_GetLastError", "Create_MDSDataPack",  "Destroy_MDSDataPack",  "MDSDataPack_Push",
    "MDSDataPack_SaveFile", "MDSDataPack_GetLastError"};

// The result of one call and the thread's last-error number read right after it
// (set to 0 just before).
struct Cagri {
  Kelime sonuc = 0;
  std::uint32_t sonHata = 0;
};

class Kutuphane {
 public:
  virtual ~Kutuphane() = default;
  // Binds the library once per process and returns the stored outcome on every call.
  virtual Durum yukle() = 0;
  // Calls a bound export with its argument words. Only after a successful yukle().
  virtual Cagri cagir(Islev islev, std::initializer_list<Kelime> argumanlar) = 0;
  // The completion callback entry handed to Create_SDLTask.
  virtual Kelime geriCagirma() const = 0;
};

// Data kind and task codes.
inline constexpr Kelime dataPLU = 2;
inline constexpr Kelime dwlPLU = 2;
inline constexpr Kelime uplINF = 61;
inline constexpr Kelime clrPLU = 92;
// The task state with which the library reports that a task has ended.
inline constexpr Kelime tsStopped = 6;

// The task record the callback points at: eleven 32-bit words.
struct rawTask {
  std::uint32_t ControlCode;
  std::uint32_t DataCounted;
  std::uint32_t DataCur;
  std::uint32_t TaskState;
  std::int32_t TaskError;     // offset 16
  std::int32_t SysErrorCode;  // offset 20
  std::uint32_t Port;
  std::uint32_t ConnID;
  std::uint32_t Address;
  std::uint32_t Filename;
  std::uint32_t Extra;
};
static_assert(sizeof(rawTask) == 44);

}  // namespace varnik::sdl
