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
