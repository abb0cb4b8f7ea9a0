// The version resource of a file, read through the system: the stand-in library carries
// one, this test program does not, and a missing file has none. Run from the bin folder.

#include "internal/sdl/dosya_surumu.hpp"

#include <gtest/gtest.h>

namespace varnik::sdl {
namespace {

TEST(DosyaSurumu, KaynagaGore) {
  const struct {
    const char* dosya;
    std::optional<std::string> beklenen;
  } durumlar[] = {
      {"SDLSYNC.dll", "2.7.0.15"},
      {"sdl_surum_test.exe", std::nullopt},
      {"bu-dosya-yok.dll", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(dosyaSurumu(d.dosya), d.beklenen) << d.dosya;
}

}  // namespace
}  // namespace varnik::sdl
