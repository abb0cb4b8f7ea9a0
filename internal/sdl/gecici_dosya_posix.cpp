#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace varnik::sdl {

bool yeniDosyaOlustur(const std::string& yol, std::error_code& hata) {
  const int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    hata = std::error_code(errno, std::generic_category());
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace varnik::sdl

#include "internal/sdl/kalan_dosyalar.hpp"

namespace varnik::sdl {

Durum dosyaKaldir(const std::string& yol) {
  // Here a file's own mode does not keep it from being removed, nor does an open handle.
  if (::unlink(yol.c_str()) == 0 || errno == ENOENT) return {};
  const int e = errno;
  return hataDon(Hata::sistem(static_cast<std::uint32_t>(e), std::generic_category().message(e)));
}

}  // namespace varnik::sdl
