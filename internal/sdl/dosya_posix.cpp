/*
 * Reads and writes files through plain POSIX descriptors, either whole in one call or piece by
 * piece through an AcikDosya. The whole-file functions keep their descriptor in a local Tutamac,
 * while an AcikDosya carries its own from the open until kapat or the destructor. Both use -1 for
 * "nothing to close". Errors go back to the caller as a Hata built from errno, while a read or
 * write that a signal interrupted is simply repeated.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dosya.hpp"

namespace varnik::sdl {
namespace {

// Owns one descriptor for the length of a function, so every early return closes it. Copying is
// barred because two owners would close the same number twice.
class Tutamac {
 public:
  explicit Tutamac(int fd) : fd_(fd) {}
  ~Tutamac() {
    if (fd_ >= 0) ::close(fd_);
  }
  Tutamac(const Tutamac&) = delete;
  Tutamac& operator=(const Tutamac&) = delete;
  int fd() const { return fd_; }
  // Closes now, so that a late write error is not lost.
  int kapat() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// The caller passes errno as an argument, so its value is taken before building the text here can
// change it.
Hata hata(const char* islem, const std::string& yol, int e) {
  return sistemHatasi(std::string(islem) + " " + yol, static_cast<std::uint32_t>(e));
}

}  // namespace

Sonuclu<std::string> dosyaOku(const std::string& yol) {
  Tutamac t(::open(yol.c_str(), O_RDONLY | O_CLOEXEC));
  if (t.fd() < 0) return hataDon(hata("open", yol, errno));
  std::string icerik;
  // A pack file runs to tens of MB: one buffer of its size, not a string doubling as it
  // grows. Only a hint: the file is read to its end whatever its size turns out to be.
  struct stat st;
  if (::fstat(t.fd(), &st) == 0 && st.st_size > 0) icerik.reserve(static_cast<std::size_t>(st.st_size));
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::read(t.fd(), tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      return hataDon(hata("read", yol, errno));
    }
    if (n == 0) return icerik;
    icerik.append(tampon, static_cast<std::size_t>(n));
  }
}

Durum dosyaYaz(const std::string& yol, std::string_view icerik) {
  Tutamac t(::open(yol.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (t.fd() < 0) return hataDon(hata("open", yol, errno));
  // write may take less than it was offered: of 100 bytes it may accept 60, and the next turn
  // offers the remaining 40.
  while (!icerik.empty()) {
    const ssize_t n = ::write(t.fd(), icerik.data(), icerik.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return hataDon(hata("write", yol, errno));
    }
    icerik.remove_prefix(static_cast<std::size_t>(n));
  }
  if (t.kapat() != 0) return hataDon(hata("close", yol, errno));
  return {};
}

}  // namespace varnik::sdl

namespace varnik::sdl {

Sonuclu<AcikDosya> AcikDosya::okumaya(const std::string& yol) {
  const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return hataDon(hata("open", yol, errno));
  return AcikDosya(fd, yol);
}

// If unlink fails, f closes the descriptor on return and the file stays in its folder.
Sonuclu<AcikDosya> AcikDosya::okuyupSilmeye(const std::string& yol) {
  auto f = okumaya(yol);
  if (!f) return f;
  // The open descriptor keeps the contents readable.
  if (::unlink(yol.c_str()) != 0) return hataDon(hata("unlink", yol, errno));
  return f;
}

Sonuclu<AcikDosya> AcikDosya::yazmaya(const std::string& yol) {
  const int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return hataDon(hata("open", yol, errno));
  return AcikDosya(fd, yol);
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
AcikDosya::AcikDosya(AcikDosya&& o) noexcept : tutamac_(std::exchange(o.tutamac_, -1)), yol_(std::move(o.yol_)) {}

AcikDosya::~AcikDosya() {
  if (tutamac_ >= 0) ::close(static_cast<int>(tutamac_));
}

// An empty hedef also gives 0, which a caller would take for the end of the file.
Sonuclu<std::size_t> AcikDosya::oku(std::span<char> hedef) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(tutamac_), hedef.data(), hedef.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return hataDon(hata("read", yol_, errno));
  }
}

Durum AcikDosya::yaz(std::string_view veri) {
  while (!veri.empty()) {
    const ssize_t n = ::write(static_cast<int>(tutamac_), veri.data(), veri.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return hataDon(hata("write", yol_, errno));
    }
    veri.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The member becomes -1 before the result is known, so the destructor makes no second close even
// when this one fails.
Durum AcikDosya::kapat() {
  if (::close(static_cast<int>(std::exchange(tutamac_, -1))) != 0) return hataDon(hata("close", yol_, errno));
  return {};
}

// rename swaps the name in one step but works only within one file system; the error names kaynak
// alone.
Durum dosyaYerineKoy(const std::string& kaynak, const std::string& hedef) {
  if (::rename(kaynak.c_str(), hedef.c_str()) != 0) return hataDon(hata("rename", kaynak, errno));
  return {};
}

}  // namespace varnik::sdl
