#pragma once
// The platform's half of the text bridge (kod_sayfasi_posix.cpp, kod_sayfasi_windows.cpp):
// the two conversions through the system, with the checks that need no system call
// already made by text.cpp.

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl::detay {

// Whether the code page writes every ASCII character as that same one byte, both ways;
// checked once through the platform's own conversion.
bool asciiAynen();

// s holds no NUL byte. The result ends in the NUL that the terminating 0 unit became.
Sonuclu<std::string> ansiyeCevir(std::string_view s);

// b is not empty.
Sonuclu<std::string> ansidenCevir(std::string_view b);

}  // namespace varnik::sdl::detay
