#pragma once
// Whole-file reads and writes for the text bridge (dosya_posix.cpp, dosya_windows.cpp).
// Paths are UTF-8. A failure is the platform's error number with its system text,
// as "<op> <path>: <text>".

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

Sonuclu<std::string> dosyaOku(const std::string& yol);

// Creates the file when missing (0644, not read-only), writes `icerik` from the start
// and cuts the file to that length.
Durum dosyaYaz(const std::string& yol, std::string_view icerik);

}  // namespace varnik::sdl
