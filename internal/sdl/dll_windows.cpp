// The binding on 32-bit Windows: SDLSYNC.dll by full path beside the executable, its
// exports called through a helper that restores the stack pointer itself.
#include <windows.h>

#include <array>
#include <atomic>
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

// Written once by loadDLL under the run-once guard, read without a lock afterwards;
// `bagli` publishes the procedure handles to callers that did not go through Load.
HMODULE dll = nullptr;
std::array<const void*, kIslevSayisi> proc{};
std::atomic<bool> bagli{false};
std::atomic<Kelime> geriCagirmaAdresi{0};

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

Kelime callbackPtr() noexcept { return geriCagirmaAdresi.load(std::memory_order_acquire); }

Durum loadDLL() {
  auto exe = calisanDosyaYolu();
  if (!exe) return hataDon(exe.error());
  const std::wstring& tam = exe->native();
  const std::wstring yol = tam.substr(0, tam.find_last_of(L"\\/") + 1) + L"SDLSYNC.dll";
  const std::string yolMetni = dar(yol);
  kutuphaneYolunuKaydet(yolMetni);

  WIN32_FILE_ATTRIBUTE_DATA bilgi;
  if (!GetFileAttributesExW(yol.c_str(), GetFileExInfoStandard, &bilgi)) {
    return hataDon("SDLSYNC.dll bulunamadı (" + yolMetni + "); exe ile aynı klasörde olmalı");
  }

  geriCagirmaAdresi.store(reinterpret_cast<Kelime>(&varnikGeriCagirma), std::memory_order_release);

  dll = LoadLibraryW(yol.c_str());
  if (!dll) {
    const DWORD e = GetLastError();
    return hataDon(
        Hata::sar("SDLSYNC.dll yüklenemedi", sistemHatasi("Failed to load " + yolMetni, e)));
  }

  for (std::size_t i = 0; i < kIslevSayisi; ++i) {
    proc[i] = reinterpret_cast<const void*>(GetProcAddress(dll, kDisaAktarimAdlari[i]));
    if (!proc[i]) {
      const DWORD e = GetLastError();
      return hataDon(sistemHatasi(
          "Failed to find " + std::string(kDisaAktarimAdlari[i]) + " procedure in " + yolMetni, e));
    }
  }
  bagli.store(true, std::memory_order_release);
  return {};
}

Cagri cagirBagli(Islev islev, std::initializer_list<Kelime> a) noexcept {
  const auto i = static_cast<std::size_t>(islev);
  if (i >= kIslevSayisi || !bagli.load(std::memory_order_acquire)) return {0, ERROR_PROC_NOT_FOUND};
  const void* const p = proc[i];
  const auto* kelimeler = reinterpret_cast<const std::uint32_t*>(a.begin());
  const auto sayi = static_cast<std::uint32_t>(a.size());
  SetLastError(0);
  const std::uint32_t sonuc = varnikCagirI686(p, kelimeler, sayi);
  const DWORD sonHata = GetLastError();
  return {sonuc, sonHata};
}

}  // namespace varnik::sdl::detay
