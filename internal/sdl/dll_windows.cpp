// The binding's platform half on 32-bit Windows: LoadLibraryW and GetProcAddress, and the
// exports called through a helper that restores the stack pointer itself.
#include <windows.h>

#include <exception>
#include <string>

#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/geri_cagirma.hpp"

static_assert(sizeof(varnik::sdl::Kelime) == 4, "the library takes 32-bit words: build for i686");

// Pushes `sayi` words (the first one lowest, as both stdcall and cdecl expect), calls
// `islev` and puts ESP back from EBP afterwards, so it does not matter whether the
// export removed its arguments (stdcall) or left them for us (cdecl). The stack is
// 16-byte aligned at the call. It touches no API, so the thread's last-error value
// stays whatever the export left.
extern "C" std::uint32_t varnikCagirI686(const void* islev, const std::uint32_t* kelimeler,
                                         std::uint32_t sayi);
asm(R"(
    .text
    .p2align 4
    .globl _varnikCagirI686
    .def _varnikCagirI686; .scl 2; .type 32; .endef
_varnikCagirI686:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    movl  16(%ebp), %ecx
    movl  12(%ebp), %esi
    leal  0(,%ecx,4), %eax
    subl  %eax, %esp
    andl  $-16, %esp
    movl  %esp, %edi
    cld
    rep movsl
    call  *8(%ebp)
    leal  -8(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");

namespace varnik::sdl::detay {
namespace {

std::uint32_t __stdcall varnikGeriCagirma(std::uint32_t connID, std::uint32_t state, std::uint32_t pTask,
                                         std::uint32_t a4, std::uint32_t a5) noexcept {
  try {
    onTask(connID, state, pTask, a4, a5);
  } catch (const std::exception& e) {
    loglaf("onTask: {}", e.what());
  } catch (...) {
    logla("onTask: bilinmeyen hata");
  }
  return 0;
}

}  // namespace

GeriCagirmaIslevi geriCagirmaGirisi() noexcept { return &varnikGeriCagirma; }

bool dosyaIncelenebilir(const std::filesystem::path& yol) {
  WIN32_FILE_ATTRIBUTE_DATA bilgi;
  return GetFileAttributesExW(yol.c_str(), GetFileExInfoStandard, &bilgi) != 0;
}

Sonuclu<KutuphaneTutamaci> kutuphaneAc(const std::filesystem::path& yol) {
  HMODULE dll = LoadLibraryW(yol.c_str());
  if (dll == nullptr) return hataDon(sistemHatasi({}, GetLastError()));
  return static_cast<KutuphaneTutamaci>(dll);
}

Sonuclu<const void*> disaAktarimBul(KutuphaneTutamaci dll, const char* ad) {
  const auto p = reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(dll), ad));
  if (p == nullptr) return hataDon(sistemHatasi({}, GetLastError()));
  return p;
}

std::uint32_t islevYokKodu() noexcept { return ERROR_PROC_NOT_FOUND; }

Cagri platformCagir(const void* adres, std::initializer_list<Kelime> a) noexcept {
  const auto* kelimeler = reinterpret_cast<const std::uint32_t*>(a.begin());
  const auto sayi = static_cast<std::uint32_t>(a.size());
  SetLastError(0);
  const std::uint32_t sonuc = varnikCagirI686(adres, kelimeler, sayi);
  const DWORD sonHata = GetLastError();
  return {sonuc, sonHata};
}

}  // namespace varnik::sdl::detay
