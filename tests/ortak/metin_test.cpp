#include "internal/ortak/metin.hpp"

#include <gtest/gtest.h>

#include "internal/ortak/hata.hpp"

namespace varnik {
namespace {

TEST(Kirp, UnicodeBosluklariIkiUctanSiler) {
  struct Durum {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n\v\fa b\t", "a b"},
      {"\u00A0x\u0085", "x"},
      {"\u3000\u2000\u200A\u2028\u2029\u202F\u205F\u1680y\u3000", "y"},
      {"\u200Bz", "\u200Bz"},  // zero width space is not white space
      {"ş", "ş"},
      {"\xff ", "\xff"},        // invalid bytes are kept, not treated as space
      {" \xc2", "\xc2"},        // a cut sequence at the end stays
      {"a", "a"},               // printable ASCII at both ends: nothing to look at
      {"a\u00A0", "a"},         // only one end printable: the other is still trimmed
      {"\u3000a", "a"},
      {"~ \u00A0 !", "~ \u00A0 !"},  // white space inside stays
      {"\x7f", "\x7f"},         // DEL is no white space
  };
  for (const auto& d : durumlar) EXPECT_EQ(kirp(d.girdi), d.beklenen) << d.girdi;
  EXPECT_TRUE(bosMu(" \u00A0 "));
  EXPECT_FALSE(bosMu(" . "));
}

TEST(Utf8, GecerlilikKurallari) {
  EXPECT_TRUE(gecerliUtf8(""));
  EXPECT_TRUE(gecerliUtf8("ğüşİıöç€😀"));
  EXPECT_FALSE(gecerliUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(gecerliUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(gecerliUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(gecerliUtf8("\xEF\xBB"));          // cut
  std::string s;
  utf8Ekle(s, 0x15F);
  utf8Ekle(s, 0xD800);
  EXPECT_EQ(s, "ş\uFFFD");
}

TEST(Utf8, AsciiAkisininIcindekiHataHerYerdeBulunur) {
  // ASCII is checked eight bytes at a time: a fault must be found at every offset of
  // and after such a run, and a valid character there must not be refused.
  for (std::size_t once = 0; once <= 20; ++once) {
    for (std::size_t sonra = 0; sonra <= 9; ++sonra) {
      const std::string a(once, 'a'), b(sonra, 'b');
      SCOPED_TRACE(testing::Message() << once << " + " << sonra);
      EXPECT_TRUE(gecerliUtf8(a + "ş" + b));
      EXPECT_FALSE(gecerliUtf8(a + "\xFF" + b));
      EXPECT_FALSE(gecerliUtf8(a + "\xC5" + b));  // cut: a lead byte without its continuation
    }
  }
}

TEST(Hata, SarmaKendiMetniVeNedeni) {
  Hata h = Hata::sar("SDLSYNC.dll yüklenemedi", Hata("Failed to load x"));
  EXPECT_EQ(h.metin(), "SDLSYNC.dll yüklenemedi: Failed to load x");
  ASSERT_NE(h.neden(), nullptr);
  EXPECT_EQ(h.neden()->metin(), "Failed to load x");
  EXPECT_FALSE(h.sistemKodu());
  EXPECT_EQ(Hata::sistem(2, "dosya yok").sistemKodu(), 2u);
}

}  // namespace
}  // namespace varnik
