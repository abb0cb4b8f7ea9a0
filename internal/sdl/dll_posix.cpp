// The binding on Linux, where the library is a shared object that our own stand-in
// provides: same steps and texts as on Windows, with dlopen/dlsym and errno.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "internal/ortak/log.hpp"
#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/geri_cagirma.hpp"

namespace varnik::sdl::detail {
namespace {

// Written once by loadDLL under the run-once guard, read without a lock afterwards;
// `bagli` publishes the procedure handles to callers that did not go through Load.
void* dll = nullptr;
std::array<void*, kIslevSayisi> proc{};
std::atomic<bool> bagli{false};
std::atomic<Kelime> geriCagirmaAdresi{0};

Kelime geriCagirmaGirisiIslevi(Kelime connID, Kelime state, Kelime pTask, Kelime a4, Kelime a5) noexcept {
  try {
    onTask(connID, state, pTask, a4, a5);
  } catch (const std::exception& e) {
    loglaf("onTask: {}", e.what());
  } catch (...) {
    logla("onTask: bilinmeyen hata");
  }
  return 0;
}

// strerror_r comes in two forms; either way this gives the text.
[[maybe_unused]] const char* strerrorSonucu(int r, const char* tampon) { return r == 0 ? tampon : nullptr; }
[[maybe_unused]] const char* strerrorSonucu(const char* r, const char*) { return r; }

std::string dlerrorMetni() {
  const char* m = dlerror();
  return m ? m : "";
}

Sonuclu<std::string> calisanDosyaYolu() {
  std::string yol(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", yol.data(), yol.size());
    if (n < 0) return std::unexpected(sistemHatasi(errno, "readlink /proc/self/exe"));
    if (static_cast<std::size_t>(n) < yol.size()) {
      yol.resize(n);
      return yol;
    }
    yol.resize(yol.size() * 2);
  }
}

}  // namespace

GeriCagirmaIslevi geriCagirmaGirisi() noexcept { return &geriCagirmaGirisiIslevi; }

Kelime callbackPtr() noexcept { return geriCagirmaAdresi.load(std::memory_order_acquire); }

std::string sistemMesaji(std::uint32_t kod) {
  char tampon[256] = {};
  const char* m = strerrorSonucu(strerror_r(static_cast<int>(kod), tampon, sizeof tampon), tampon);
  return m ? m : "Unknown error " + std::to_string(kod);
}

Durum loadDLL() {
  auto exe = calisanDosyaYolu();
  if (!exe) return std::unexpected(exe.error());
  const std::string yol = exe->substr(0, exe->rfind('/') + 1) + "SDLSYNC.dll";
  kutuphaneYolunuKaydet(yol);

  struct stat st;
  if (stat(yol.c_str(), &st) != 0) {
    return hataDon("SDLSYNC.dll bulunamadı (" + yol + "); exe ile aynı klasörde olmalı");
  }

  geriCagirmaAdresi.store(reinterpret_cast<Kelime>(geriCagirmaGirisi()), std::memory_order_release);

  dlerror();
  dll = dlopen(yol.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dll) {
    return std::unexpected(
        Hata::sar("SDLSYNC.dll yüklenemedi", Hata("Failed to load " + yol + ": " + dlerrorMetni())));
  }

  for (std::size_t i = 0; i < kIslevSayisi; ++i) {
    dlerror();
    proc[i] = dlsym(dll, kDisaAktarimAdlari[i]);
    if (!proc[i]) {
      return hataDon("Failed to find " + std::string(kDisaAktarimAdlari[i]) + " procedure in " + yol +
                     ": " + dlerrorMetni());
    }
  }
  bagli.store(true, std::memory_order_release);
  return {};
}

Cagri cagirBagli(Islev islev, std::initializer_list<Kelime> a) noexcept {
  const auto i = static_cast<std::size_t>(islev);
  if (i >= kIslevSayisi || !bagli.load(std::memory_order_acquire)) return {0, ENOSYS};
  void* const p = proc[i];
  const Kelime* k = a.begin();
  using K = Kelime;
  Kelime sonuc = 0;
  errno = 0;
  switch (a.size()) {
    case 0: sonuc = reinterpret_cast<K (*)()>(p)(); break;
    case 1: sonuc = reinterpret_cast<K (*)(K)>(p)(k[0]); break;
    case 2: sonuc = reinterpret_cast<K (*)(K, K)>(p)(k[0], k[1]); break;
    case 3: sonuc = reinterpret_cast<K (*)(K, K, K)>(p)(k[0], k[1], k[2]); break;
    case 4: sonuc = reinterpret_cast<K (*)(K, K, K, K)>(p)(k[0], k[1], k[2], k[3]); break;
    case 5: sonuc = reinterpret_cast<K (*)(K, K, K, K, K)>(p)(k[0], k[1], k[2], k[3], k[4]); break;
    case 6: sonuc = reinterpret_cast<K (*)(K, K, K, K, K, K)>(p)(k[0], k[1], k[2], k[3], k[4], k[5]); break;
    case 7:
      sonuc = reinterpret_cast<K (*)(K, K, K, K, K, K, K)>(p)(k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
      break;
    default: return {0, E2BIG};  // no export takes more than seven words
  }
  const int sonHata = errno;
  return {sonuc, static_cast<std::uint32_t>(sonHata)};
}

}  // namespace varnik::sdl::detail
