/*
 * Loads the library with LoadLibraryW for the Windows build of the tests and maps the thread's
 * last error and the Windows and Winsock codes onto the shared helpers. winsock2.h has to precede
 * windows.h, which may otherwise pull in the older, conflicting winsock.h. The first kutuphane()
 * call runs yukle() once; a library or export that cannot be found aborts the program.
 */
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/sim/kutuphane.hpp"

namespace varnik::sim::test {
namespace {

[[noreturn]] void dur(const std::string& neden) {
  std::fprintf(stderr, "SDLSYNC.dll yüklenemedi: %s (%lu)\n", neden.c_str(), GetLastError());
  std::abort();
}

std::filesystem::path programKlasoru() {
  // 32768 wide characters cover the longest extended-length path; the returned count leaves out
  // the terminator, so resize(n) keeps exactly the path.
  std::wstring yol(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
  yol.resize(n);
  return std::filesystem::path(yol).parent_path();
}

Kutuphane yukle() {
  SetEnvironmentVariableW(L"SDLSYNC_SIM_AYAR", ayarDosyasi().wstring().c_str());
  const auto yol = programKlasoru() / L"SDLSYNC.dll";
  HMODULE h = LoadLibraryW(yol.wstring().c_str());
  if (h == nullptr) dur(yol.string());
  Kutuphane k;
#define SDLSIM_BUL(ad)                                                 \
  k.ad = reinterpret_cast<disa::ad>(reinterpret_cast<void*>(GetProcAddress(h, #ad))); \
  if (k.ad == nullptr) dur(std::string(#ad) + " bulunamadı");
  SDLSIM_DISA_AKTARIMLAR(SDLSIM_BUL)
#undef SDLSIM_BUL
  return k;
}

}  // namespace

const std::filesystem::path& ayarDosyasi() {
  static const std::filesystem::path yol =
      std::filesystem::temp_directory_path() / ("sdlsim_ayar_" + std::to_string(GetCurrentProcessId()) + ".txt");
  return yol;
}

const Kutuphane& kutuphane() {
  static const Kutuphane k = yukle();
  return k;
}

std::uint32_t sonHata() { return GetLastError(); }
void sonHataYaz(std::uint32_t kod) { SetLastError(kod); }

std::int32_t agErisilemezKodu() { return WSAENETUNREACH; }
std::int32_t baglantiReddiKodu() { return WSAECONNREFUSED; }
std::int32_t iptalKodu() { return ERROR_OPERATION_ABORTED; }
std::int32_t zamanAsimiKodu() { return WSAETIMEDOUT; }
std::int32_t gecersizTutamakKodu() { return ERROR_INVALID_HANDLE; }

}  // namespace varnik::sim::test
