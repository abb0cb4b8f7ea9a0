// The system layer on Windows: the last-error value, the system message table and the
// module file name, all through the wide calls.
#include <windows.h>

#include <cstdlib>

#include <string>

#include "internal/ortak/sistem.hpp"

namespace varnik {

std::string sistemMesaji(std::uint32_t kod) {
  // System messages may hold placeholders such as %1, and no arguments are passed for them; the
  // ignore flag leaves them in the text as they are.
  constexpr DWORD kBayraklar = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t tampon[300];
  DWORD n = FormatMessageW(kBayraklar, nullptr, kod, 1033, tampon, 300, nullptr);
  if (n == 0) n = FormatMessageW(kBayraklar, nullptr, kod, 0, tampon, 300, nullptr);
  if (n == 0) return "winapi error #" + std::to_string(kod);
  while (n > 0 && (tampon[n - 1] == L'\r' || tampon[n - 1] == L'\n')) --n;
  return dar(std::wstring_view(tampon, n));
}

std::uint32_t sonSistemHatasi() noexcept { return GetLastError(); }

std::wstring genis(std::string_view utf8) {
  const std::u16string w = utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string dar(std::wstring_view utf16) {
  // A wchar_t has 16 bits on Windows, so the units can be viewed in place without a copy.
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

Sonuclu<std::filesystem::path> calisanDosyaYolu() {
  std::wstring yol(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
    if (n == 0) return hataDon(sistemHatasi({}, GetLastError()));
    // On success n leaves out the terminating NUL and so stays below the buffer size; n equal to
    // the size means the path was cut.
    if (n < yol.size()) {
      yol.resize(n);
      return std::filesystem::path(std::move(yol));
    }
    // A cut-off path fills the buffer exactly; try again with room to spare.
    if (yol.size() >= 0x10000) return hataDon(sistemHatasi({}, ERROR_INSUFFICIENT_BUFFER));
    // The size goes from 260 to 520 and on to 66560, the first one past the limit; a path cut even
    // there ends in the error above.
    yol.resize(yol.size() * 2);
  }
}

std::optional<std::filesystem::path> ortamYolu(const char* ad) {
  const std::wstring genisAd = genis(ad);
  const wchar_t* deger = _wgetenv(genisAd.c_str());
  if (deger == nullptr || *deger == L'\0') return std::nullopt;
  return std::filesystem::path(std::wstring(deger));
}

Durum dosyaYoksaOlustur(const std::filesystem::path& yol) {
  // OPEN_ALWAYS creates the file or opens the existing one without emptying it. The sharing flags
  // let others keep it open for reading, writing or deletion meanwhile.
  HANDLE h = CreateFileW(yol.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return hataDon(sistemHatasi("create " + dar(yol.native()), GetLastError()));
  CloseHandle(h);
  return {};
}

}  // namespace varnik
