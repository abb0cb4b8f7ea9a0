/*
 * Checks that an error keeps its cause when wrapped: the texts are joined with ": ", and the cause
 * stays reachable through neden(), also after hataDon has carried the error through a Sonuclu or a
 * Durum.
 */
#include "internal/ortak/hata.hpp"

#include <gtest/gtest.h>

namespace varnik {
namespace {

TEST(Hata, SarmaKendiMetniVeNedeni) {
  Hata h = Hata::sar("SDLSYNC.dll yüklenemedi", Hata("Failed to load x"));
  EXPECT_EQ(h.metin(), "SDLSYNC.dll yüklenemedi: Failed to load x");
  ASSERT_NE(h.neden(), nullptr);
  EXPECT_EQ(h.neden()->metin(), "Failed to load x");
  EXPECT_FALSE(h.sistemKodu());
  EXPECT_EQ(Hata::sistem(2, "dosya yok").sistemKodu(), 2u);
}

Sonuclu<int> bol(int a, int b) {
  if (b == 0) return hataDon(Hata::sar("bölünemedi", Hata::sistem(22, "sıfıra bölme")));
  return a / b;
}

TEST(Hata, HataDonNedeniVeSistemKodunuKorur) {
  const Sonuclu<int> iyi = bol(6, 3);
  ASSERT_TRUE(iyi);
  EXPECT_EQ(*iyi, 2);

  const Sonuclu<int> kotu = bol(1, 0);
  ASSERT_FALSE(kotu);
  EXPECT_EQ(kotu.error().metin(), "bölünemedi: sıfıra bölme");
  ASSERT_NE(kotu.error().neden(), nullptr);
  // The code 22 was given to the inner error, so it is read from the cause, not from the wrapper.
  EXPECT_EQ(kotu.error().neden()->sistemKodu(), 22u);

  const Durum d = hataDon("ip zorunlu");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().metin(), "ip zorunlu");
  EXPECT_EQ(d.error().neden(), nullptr);
}

}  // namespace
}  // namespace varnik
