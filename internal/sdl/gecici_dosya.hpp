#pragma once
// Temporary files handed to the library: created new in the system's temporary folder,
// owned by the operation that made them and removed before it returns.

#include <string>
#include <string_view>
#include <cstdint>
#include <optional>
#include <utility>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

// Creates a new, empty file named onek + random decimal digits + ".txt" in the system's
// temporary folder (exclusively: never an existing file), closes it and returns its path.
//
// Every failure of this file's operations is a system error built by sistemHatasi: the
// operation, the path, ": " and the system's own text (on Windows the message table's,
// UTF-8), never the C++ library's text, which Windows gives in the ANSI code page and the
// user's language.
Sonuclu<std::string> geciciDosyaOlustur(std::string_view onek);

// Removes the file at the path; a failed removal is ignored.
void dosyaSil(const std::string& yol) noexcept;

class KalanDosyalar;

// Removes the file it names when it goes out of scope, unless ownership was handed on.
// With `kalan`, a file that cannot be removed yet is remembered there for a later try.
class DosyaSilici {
 public:
  explicit DosyaSilici(std::string yol, KalanDosyalar* kalan = nullptr) : yol_(std::move(yol)), kalan_(kalan) {}
  DosyaSilici(const DosyaSilici&) = delete;
  DosyaSilici& operator=(const DosyaSilici&) = delete;
  ~DosyaSilici();
  // Hands the file on: it is no longer removed here.
  std::string birak() noexcept { return std::exchange(yol_, {}); }
  const std::string& yol() const noexcept { return yol_; }

 private:
  std::string yol_;
  KalanDosyalar* kalan_;
};

// The cleaned absolute form of a path.
Sonuclu<std::string> mutlakYol(const std::string& yol);

// The size of the regular file at the path, or nothing when it cannot be examined.
std::optional<std::uintmax_t> dosyaBoyutu(const std::string& yol);

// Platform part (gecici_dosya_posix.cpp, gecici_dosya_windows.cpp).
// The system's temporary folder, ending in a path separator.
Sonuclu<std::string> geciciKlasor();
// Creates the file exclusively and closes it: true when made, false when the name is
// taken.
Sonuclu<bool> yeniDosyaOlustur(const std::string& yol);

}  // namespace varnik::sdl
