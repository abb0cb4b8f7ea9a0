#include <windows.h>

#include <string>
#include <system_error>

namespace varnik::sdl {

bool yeniDosyaOlustur(const std::string& yol, std::error_code& hata) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, yol.data(), static_cast<int>(yol.size()), nullptr, 0);
  std::wstring genis(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, yol.data(), static_cast<int>(yol.size()), genis.data(), n);
  HANDLE h = CreateFileW(genis.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
