// The binding's platform half on Linux, where the library is a shared object that our own
// stand-in provides: dlopen and dlsym, and a plain call.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <string>

#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/geri_cagirma.hpp"

namespace varnik::sdl::detay {
namespace {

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

// The loader names its reason only in dlerror's text and leaves errno as it was, so the
// number is errno when it was set and otherwise the one that stands for the failure:
// ENOEXEC for a file that cannot be loaded, ENOSYS for an export that is missing (the
// number cagirBagli reports for an unbound export too).
Hata yukleyiciHatasi(int yedekKod) {
  const int e = errno;
  const char* m = dlerror();
  const auto kod = static_cast<std::uint32_t>(e != 0 ? e : yedekKod);
  if (m == nullptr) return sistemHatasi({}, kod);
  return sistemHatasi({}, kod, m);
}

}  // namespace

GeriCagirmaIslevi geriCagirmaGirisi() noexcept { return &geriCagirmaGirisiIslevi; }

bool dosyaIncelenebilir(const std::filesystem::path& yol) {
  struct stat st;
  return stat(yol.c_str(), &st) == 0;
}

Sonuclu<KutuphaneTutamaci> kutuphaneAc(const std::filesystem::path& yol) {
  dlerror();
  errno = 0;
  void* dll = dlopen(yol.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dll == nullptr) return hataDon(yukleyiciHatasi(ENOEXEC));
  return dll;
}

Sonuclu<const void*> disaAktarimBul(KutuphaneTutamaci dll, const char* ad) {
  dlerror();
  errno = 0;
  void* p = dlsym(dll, ad);
  if (p == nullptr) return hataDon(yukleyiciHatasi(ENOSYS));
  return static_cast<const void*>(p);
}

std::uint32_t islevYokKodu() noexcept { return ENOSYS; }

Cagri platformCagir(const void* adres, std::initializer_list<Kelime> a) noexcept {
  const void* const p = adres;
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
