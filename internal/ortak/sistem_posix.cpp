// The system layer on Linux: errno and strerror, /proc/self/exe.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

// strerror_r comes in two forms; either way this gives the text.
[[maybe_unused]] const char* strerrorSonucu(int r, const char* tampon) { return r == 0 ? tampon : nullptr; }
// This form returns a pointer that need not lead into the buffer, so the pointer itself is used.
// The return type of strerror_r selects the overload.
[[maybe_unused]] const char* strerrorSonucu(const char* r, const char*) { return r; }

}  // namespace

std::string sistemMesaji(std::uint32_t kod) {
  char tampon[256] = {};
  const char* m = strerrorSonucu(strerror_r(static_cast<int>(kod), tampon, sizeof tampon), tampon);
  return m ? m : "Unknown error " + std::to_string(kod);
}

std::uint32_t sonSistemHatasi() noexcept { return static_cast<std::uint32_t>(errno); }

Sonuclu<std::filesystem::path> calisanDosyaYolu() {
  std::string yol(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", yol.data(), yol.size());
    if (n < 0) return hataDon(sistemHatasi("readlink /proc/self/exe", static_cast<std::uint32_t>(errno)));
    // readlink adds no NUL and cuts a long path without an error. A result that fills the buffer
    // may therefore be incomplete, and the call is repeated with twice the room: 256, 512 and so
    // on.
    if (static_cast<std::size_t>(n) < yol.size()) {
      yol.resize(static_cast<std::size_t>(n));
      return std::filesystem::path(std::move(yol));
    }
    yol.resize(yol.size() * 2);
  }
}

std::optional<std::filesystem::path> ortamYolu(const char* ad) {
  const char* deger = std::getenv(ad);
  if (deger == nullptr || *deger == '\0') return std::nullopt;
  return std::filesystem::path(deger);
}

Durum dosyaYoksaOlustur(const std::filesystem::path& yol) {
  // Without O_TRUNC an existing file keeps its contents, and without O_EXCL its presence is no
  // error. It must still be open to writing, or the call fails.
  const int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return hataDon(sistemHatasi("create " + yol.string(), static_cast<std::uint32_t>(errno)));
  ::close(fd);
  return {};
}

}  // namespace varnik
