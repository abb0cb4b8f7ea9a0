// The binding on Linux, where the library is a shared object that our own stand-in
// provides: same steps and texts as on Windows, with dlopen/dlsym and errno.
#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/geri_cagirma.hpp"

namespace varnik::sdl::detay {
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

std::string dlerrorMetni() {
  const char* m = dlerror();
  return m ? m : "";
}

}  // namespace

GeriCagirmaIslevi geriCagirmaGirisi() noexcept { return &geriCagirmaGirisiIslevi; }

Kelime callbackPtr() noexcept { return geriCagirmaAdresi.load(std::memory_order_acquire); }

Durum loadDLL() {
  auto exe = calisanDosyaYolu();
  if (!exe) return hataDon(exe.error());
  const std::string& tam = exe->native();
  const std::string yol = tam.substr(0, tam.rfind('/') + 1) + "SDLSYNC.dll";
  kutuphaneYolunuKaydet(yol);

  struct stat st;
  if (stat(yol.c_str(), &st) != 0) {
    return hataDon("SDLSYNC.dll bulunamadı (" + yol + "); exe ile aynı klasörde olmalı");
  }

  geriCagirmaAdresi.store(reinterpret_cast<Kelime>(geriCagirmaGirisi()), std::memory_order_release);

  dlerror();
  dll = dlopen(yol.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dll) {
    return hataDon(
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

}  // namespace varnik::sdl::detay
