/*
 * Carries out the temporary-file operations with POSIX calls, keeping nothing between them: the
 * path string is the only link from creating a file to removing it. Creation, path resolution and
 * dosyaKaldir report errno in their error, while dosyaSil and dosyaBoyutu drop it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/gecici_dosya.hpp"
#include "internal/sdl/kalan_dosyalar.hpp"

namespace varnik::sdl {

// The first of the variables that name it, as the C++ library looks them up, else /tmp.
Sonuclu<std::string> geciciKlasor() {
  std::string klasor = "/tmp";
  for (const char* ad : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* d = std::getenv(ad);
    // An empty variable counts as unset, which also keeps klasor non-empty for the back() call
    // below.
    if (d != nullptr && *d != '\0') {
      klasor = d;
      break;
    }
  }
  if (klasor.back() != '/') klasor += '/';
  return klasor;
}

Sonuclu<bool> yeniDosyaOlustur(const std::string& yol) {
  const int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A taken name is a normal answer, so that geciciDosyaOlustur goes on to another number.
    if (errno == EEXIST) return false;
    return hataDon(sistemHatasi("open " + yol, static_cast<std::uint32_t>(errno)));
  }
  ::close(fd);
  return true;
}

void dosyaSil(const std::string& yol) noexcept { ::unlink(yol.c_str()); }

Sonuclu<std::string> mutlakYol(const std::string& yol) {
  std::filesystem::path p(yol);
  if (p.is_relative()) {
    std::string cwd(256, '\0');
    // ERANGE means the buffer is too short, so it doubles: 256, 512, 1024.
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return hataDon(sistemHatasi("abs " + yol, static_cast<std::uint32_t>(errno)));
      cwd.resize(cwd.size() * 2);
    }
    // Cuts the zero padding, which would otherwise become part of the path.
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    p = std::filesystem::path(cwd) / p;
  }
  // Works on the text alone: "/a/b/../c" becomes "/a/c" even if b is a symbolic link.
  return p.lexically_normal().string();
}

std::optional<std::uintmax_t> dosyaBoyutu(const std::string& yol) {
  struct stat st;
  if (::stat(yol.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

Durum dosyaKaldir(const std::string& yol) {
  // Here a file's own mode does not keep it from being removed, nor does an open handle.
  if (::unlink(yol.c_str()) == 0 || errno == ENOENT) return {};
  return hataDon(sistemHatasi("remove " + yol, static_cast<std::uint32_t>(errno)));
}

}  // namespace varnik::sdl
