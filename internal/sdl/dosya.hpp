#pragma once
// Whole-file and piecewise reads and writes for the text bridge (dosya_posix.cpp,
// dosya_windows.cpp).
// Paths are UTF-8. A failure is the platform's error number with its system text,
// as "<op> <path>: <text>".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

Sonuclu<std::string> dosyaOku(const std::string& yol);

// Creates the file when missing (0644, not read-only), writes `icerik` from the start
// and cuts the file to that length.
Durum dosyaYaz(const std::string& yol, std::string_view icerik);

// An open file, closed when the object goes; read from its start or written from it.
class AcikDosya {
 public:
  // For reading an existing file.
  static Sonuclu<AcikDosya> okumaya(const std::string& yol);
  // The same, and the file is removed once it is closed (at once from its folder where
  // the platform allows, at the close otherwise), on every way out.
  static Sonuclu<AcikDosya> okuyupSilmeye(const std::string& yol);
  // For writing: created when missing (0644, not read-only), cut to nothing otherwise.
  static Sonuclu<AcikDosya> yazmaya(const std::string& yol);

  AcikDosya(AcikDosya&& o) noexcept;
  AcikDosya& operator=(AcikDosya&&) = delete;
  AcikDosya(const AcikDosya&) = delete;
  AcikDosya& operator=(const AcikDosya&) = delete;
  ~AcikDosya();

  // Up to hedef.size() bytes; 0 at the end of the file.
  Sonuclu<std::size_t> oku(std::span<char> hedef);
  // All of `veri`.
  Durum yaz(std::string_view veri);
  // Closes now, so that a late write error is not lost.
  Durum kapat();

 private:
  AcikDosya(std::intptr_t tutamac, std::string yol) : tutamac_(tutamac), yol_(std::move(yol)) {}
  std::intptr_t tutamac_;
  std::string yol_;
};

// Puts the file at `kaynak` in the place of the one at `hedef`, which it replaces.
Durum dosyaYerineKoy(const std::string& kaynak, const std::string& hedef);

}  // namespace varnik::sdl
