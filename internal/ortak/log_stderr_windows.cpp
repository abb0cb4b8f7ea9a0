// Standard error on Windows: a console gets UTF-16 through WriteConsoleW, anything else the
// bytes through WriteFile on the same handle (not fwrite, whose text mode would turn each
// line feed into CR LF and a CR LF into CR CR LF).
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "internal/ortak/log_stderr.hpp"

namespace varnik {
namespace {

HANDLE stderrTutamagi() { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))); }

bool konsolMu(HANDLE h) {
  DWORD kip = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &kip) != 0;
}

}  // namespace

StderrUclari sistemStderrUclari() {
  StderrUclari u;
  u.konsol = konsolMu(stderrTutamagi());
  u.konsolaYaz = [](std::u16string_view satir) {
    const HANDLE h = stderrTutamagi();
    const auto* p = reinterpret_cast<const wchar_t*>(satir.data());
    size_t kalan = satir.size();
    bool basladi = false;
    while (kalan > 0) {
      // Older consoles refuse long writes; a line goes in pieces then, still in order, and
      // never with a surrogate pair torn apart.
      DWORD parca = static_cast<DWORD>(kalan < 8192 ? kalan : 8192);
      if (parca < kalan && p[parca - 1] >= 0xD800 && p[parca - 1] <= 0xDBFF) --parca;
      DWORD yazilan = 0;
      if (WriteConsoleW(h, p, parca, &yazilan, nullptr) == 0 || yazilan == 0) return basladi;
      basladi = true;
      p += yazilan;
      kalan -= yazilan;
    }
    return true;
  };
  u.baytlariYaz = [](std::string_view satir) {
    std::fflush(stderr);  // whatever else wrote through the stream goes first
    const HANDLE h = stderrTutamagi();
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return;
    const char* p = satir.data();
    size_t kalan = satir.size();
    while (kalan > 0) {
      DWORD yazilan = 0;
      if (WriteFile(h, p, static_cast<DWORD>(kalan), &yazilan, nullptr) == 0 || yazilan == 0) return;
      p += yazilan;
      kalan -= yazilan;
    }
  };
  return u;
}

}  // namespace varnik
