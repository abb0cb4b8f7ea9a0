#include <windows.h>

#include <string>
#include <system_error>

#include "internal/ortak/sistem.hpp"

namespace varnik::sdl {

bool yeniDosyaOlustur(const std::string& yol, std::error_code& hata) {
  HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    hata = (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
               ? std::make_error_code(std::errc::file_exists)
               : std::error_code(static_cast<int>(e), std::system_category());
    return false;
  }
  CloseHandle(h);
  return true;
}

}  // namespace varnik::sdl

#include "internal/sdl/kalan_dosyalar.hpp"

namespace varnik::sdl {
namespace {

std::wstring genisYol(const std::string& yol) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, yol.data(), static_cast<int>(yol.size()), nullptr, 0);
  std::wstring genis(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, yol.data(), static_cast<int>(yol.size()), genis.data(), n);
  return genis;
}

bool yokOldu(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

}  // namespace

Durum dosyaKaldir(const std::string& yol) {
  const std::wstring genis = genisYol(yol);
  if (DeleteFileW(genis.c_str()) != 0) return {};
  DWORD e = GetLastError();
  if (yokOldu(e)) return {};
  // DeleteFile refuses a read-only file with access denied; without the mark it may go.
  if (e == ERROR_ACCESS_DENIED) {
    const DWORD nitelik = GetFileAttributesW(genis.c_str());
    if (nitelik != INVALID_FILE_ATTRIBUTES && (nitelik & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesW(genis.c_str(), nitelik & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0) {
      if (DeleteFileW(genis.c_str()) != 0) return {};
      e = GetLastError();
      if (yokOldu(e)) return {};
    }
  }
  // Sharing violation (the library still holds it open), access denied and the like:
  // the caller remembers the file for later.
  return hataDon(Hata::sistem(e, std::system_category().message(static_cast<int>(e))));
}

}  // namespace varnik::sdl
