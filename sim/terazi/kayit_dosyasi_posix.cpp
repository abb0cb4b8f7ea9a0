/*
 * Appends lines to a file descriptor that the object owns and closes, with a mutex keeping lines
 * from different threads apart.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/terazi/kayit_dosyasi.hpp"

namespace varnik::sim {

std::expected<KayitDosyasi, std::string> KayitDosyasi::ac(const std::string& yol) {
  int fd = ::open(yol.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(yol + ": " + std::strerror(errno));
  return KayitDosyasi(fd);
}

void KayitDosyasi::yaz(std::string_view satir) {
  // Line and LF are joined first so that they normally reach the file in one write; the loop below
  // only finishes a partial one.
  std::string tam(satir);
  tam += '\n';
  std::lock_guard k(mu_);
  std::string_view kalan = tam;
  while (!kalan.empty()) {
    ssize_t n = ::write(fd_, kalan.data(), kalan.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses the line; the scale still answers
    kalan.remove_prefix(static_cast<std::size_t>(n));
  }
}

KayitDosyasi::~KayitDosyasi() {
  // A moved-from object holds -1 and closes nothing.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace varnik::sim
