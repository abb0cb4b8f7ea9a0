#pragma once
// The scale's information file: read in whichever encoding it came, and summed up in one
// line.

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

// Reads an information file: the one-line summary and the whole text in UTF-8.
struct BilgiMetni {
  std::string ozet;
  std::string ham;
};
Sonuclu<BilgiMetni> okuBilgiDosyasi(const std::string& yol);

// The one-line summary of an information text; never empty.
std::string ozetCikar(std::string_view metin);

}  // namespace varnik::sdl
