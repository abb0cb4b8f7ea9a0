#pragma once
// The code page that this run of the conversion tests was started under (ctest sets
// VARNIK_TEST_KOD_SAYFASI beside the locale that should give it).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnik::sdl::test {

enum class KodSayfasi { utf8, ascii, cp1254, cp1252 };

inline KodSayfasi beklenenKodSayfasi() {
  const char* d = std::getenv("VARNIK_TEST_KOD_SAYFASI");
  const std::string ad = d ? d : "";
  if (ad == "utf8") return KodSayfasi::utf8;
  if (ad == "ascii") return KodSayfasi::ascii;
  if (ad == "1254") return KodSayfasi::cp1254;
  if (ad == "1252") return KodSayfasi::cp1252;
  // Read before any test runs: without it no expectation below means anything.
  std::fprintf(stderr, "VARNIK_TEST_KOD_SAYFASI must be utf8, ascii, 1254 or 1252 (ctest sets it)\n");
  std::exit(2);
}

// One value per code page, in the order of KodSayfasi.
template <class T>
struct Sayfaya {
  T utf8, ascii, cp1254, cp1252;
  const T& operator()(KodSayfasi k) const {
    switch (k) {
      case KodSayfasi::utf8: return utf8;
      case KodSayfasi::ascii: return ascii;
      case KodSayfasi::cp1254: return cp1254;
      default: return cp1252;
    }
  }
};

}  // namespace varnik::sdl::test
