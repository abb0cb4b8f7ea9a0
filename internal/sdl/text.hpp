#pragma once
// The bridge between UTF-8 (every text inside the system) and the active ANSI code page
// (every text exchanged with the library).

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"
#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl {

// The code page the bridge speaks to the library in, as a name: the active ANSI code
// page's number on Windows ("1254"), the locale's codeset natively ("UTF-8").
std::string kodSayfasiAdi();

// ANSI bytes of s followed by one NUL byte. A NUL inside s fails with "invalid argument".
Sonuclu<std::string> utf8ToACP(std::string_view s);

// An ANSI C string handed to the library by address. The buffer stays at the same
// address, unchanged, until the object is destroyed (that is its release).
class AnsiCString {
 public:
  AnsiCString() = default;
  // Takes the converted bytes; the terminating NUL is added when they do not end in one.
  // uzunluk() counts it either way.
  explicit AnsiCString(std::string_view bayt)
      : bayt_(std::make_unique_for_overwrite<char[]>(bayt.size() + 1)),
        uzunluk_(bayt.ends_with('\0') ? bayt.size() : bayt.size() + 1) {
    std::memcpy(bayt_.get(), bayt.data(), bayt.size());
    bayt_[bayt.size()] = '\0';
  }

  // Address of the first byte; never 0 after a successful conversion. Moving the object
  // keeps the address: the bytes live on the heap.
  Kelime adres() const noexcept { return reinterpret_cast<Kelime>(bayt_.get()); }
  std::size_t uzunluk() const noexcept { return uzunluk_; }

 private:
  std::unique_ptr<char[]> bayt_;
  std::size_t uzunluk_ = 0;
};

Sonuclu<AnsiCString> ansiCString(std::string_view s);

// ANSI bytes (explicit length; a NUL inside is converted like any other byte) to UTF-8.
Sonuclu<std::string> acpBytesToString(std::string_view b);

// A UTF-8 text as the scale receives it in a pack: through the ANSI code page and back,
// so a letter the code page lacks is what the conversion put in its place.
Sonuclu<std::string> paketMetni(std::string_view s);

// Copies at most 4096 bytes of the NUL-terminated ANSI text at p and converts it; empty
// on every failure, and for p == 0.
std::string readANSI(Kelime p);

// Rewrites a saved pack file as UTF-8: BOM, CR LF, then the converted text.
Durum paketiUtf8eCevir(const std::string& yol);

}  // namespace varnik::sdl
