/*
 * Loads the library with dlopen for the POSIX build of the tests and maps errno and its constants
 * onto the shared helpers. The first kutuphane() call runs yukle(), which exports the settings
 * path, opens SDLSYNC.dll beside the running executable and fills the table of function pointers,
 * or aborts the program. Later calls share that one static table.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tests/sim/kutuphane.hpp"

namespace varnik::sim::test {
namespace {

[[noreturn]] void dur(const std::string& neden) {
  std::fprintf(stderr, "SDLSYNC.dll yüklenemedi: %s\n", neden.c_str());
  std::abort();
}

Kutuphane yukle() {
  ::setenv("SDLSYNC_SIM_AYAR", ayarDosyasi().c_str(), 1);
  const auto yol = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "SDLSYNC.dll";
  void* h = ::dlopen(yol.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) dur(::dlerror());
  Kutuphane k;
#define SDLSIM_BUL(ad)                                               \
  k.ad = reinterpret_cast<disa::ad>(::dlsym(h, #ad));                \
  if (k.ad == nullptr) dur(std::string(#ad) + " bulunamadı");
  SDLSIM_DISA_AKTARIMLAR(SDLSIM_BUL)
#undef SDLSIM_BUL
  return k;
}

}  // namespace

const std::filesystem::path& ayarDosyasi() {
  // The process id in the name keeps test programs that run in parallel from sharing one settings
  // file.
  static const std::filesystem::path yol =
      std::filesystem::temp_directory_path() / ("sdlsim_ayar_" + std::to_string(::getpid()) + ".txt");
  return yol;
}

const Kutuphane& kutuphane() {
  static const Kutuphane k = yukle();
  return k;
}

std::uint32_t sonHata() { return static_cast<std::uint32_t>(errno); }
void sonHataYaz(std::uint32_t kod) { errno = static_cast<int>(kod); }

std::int32_t agErisilemezKodu() { return ENETUNREACH; }
std::int32_t baglantiReddiKodu() { return ECONNREFUSED; }
std::int32_t iptalKodu() { return ECANCELED; }
std::int32_t zamanAsimiKodu() { return ETIMEDOUT; }
std::int32_t gecersizTutamakKodu() { return EBADF; }

}  // namespace varnik::sim::test
