#include <windows.h>

#include <string>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/gecici_dosya.hpp"
#include "internal/sdl/kalan_dosyalar.hpp"

namespace varnik::sdl {

// GetTempPathW takes TMP, TEMP or the user's profile as they are set: whether the folder
// exists shows when a file is made in it, with the system's own reason.
Sonuclu<std::string> geciciKlasor() {
  std::wstring tampon(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetTempPathW(static_cast<DWORD>(tampon.size()), tampon.data());
    if (n == 0) return hataDon(sistemHatasi("GetTempPathW", GetLastError()));
    if (n < tampon.size()) {
      tampon.resize(n);
      break;
    }
    tampon.resize(n + 1);
  }
  if (tampon.back() != L'\\' && tampon.back() != L'/') tampon += L'\\';
  return dar(tampon);
}

Sonuclu<bool> yeniDosyaOlustur(const std::string& yol) {
  HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return false;
    return hataDon(sistemHatasi("open " + yol, e));
  }
  CloseHandle(h);
  return true;
}

void dosyaSil(const std::string& yol) noexcept { DeleteFileW(genis(yol).c_str()); }

Sonuclu<std::string> mutlakYol(const std::string& yol) {
  const std::wstring g = genis(yol);
  std::wstring tampon(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(g.c_str(), static_cast<DWORD>(tampon.size()), tampon.data(), nullptr);
    if (n == 0) return hataDon(sistemHatasi("abs " + yol, GetLastError()));
    if (n < tampon.size()) {
      tampon.resize(n);
      return dar(tampon);
    }
    tampon.resize(n);
  }
}

std::optional<std::uintmax_t> dosyaBoyutu(const std::string& yol) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(genis(yol).c_str(), GetFileExInfoStandard, &d)) return std::nullopt;
  if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (static_cast<std::uintmax_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

namespace {

bool yokOldu(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

}  // namespace

Durum dosyaKaldir(const std::string& yol) {
  const std::wstring g = genis(yol);
  if (DeleteFileW(g.c_str()) != 0) return {};
  DWORD e = GetLastError();
  if (yokOldu(e)) return {};
  // DeleteFile refuses a read-only file with access denied; without the mark it may go.
  if (e == ERROR_ACCESS_DENIED) {
    const DWORD nitelik = GetFileAttributesW(g.c_str());
    if (nitelik != INVALID_FILE_ATTRIBUTES && (nitelik & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesW(g.c_str(), nitelik & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0) {
      if (DeleteFileW(g.c_str()) != 0) return {};
      e = GetLastError();
      if (yokOldu(e)) return {};
    }
  }
  // Sharing violation (the library still holds it open), access denied and the like:
  // the caller remembers the file for later.
  return hataDon(sistemHatasi("remove " + yol, e));
}

}  // namespace varnik::sdl
