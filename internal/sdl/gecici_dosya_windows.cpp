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
