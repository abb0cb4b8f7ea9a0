#include "internal/ortak/metin.hpp"

#include <gtest/gtest.h>

namespace varnik {
namespace {

TEST(Ascii, RakamVeOnaltilikDeger) {
  struct Ornek {
    char c;
    bool rakam;
    int onaltilik;
  } ornekler[] = {
      {'0', true, 0},   {'9', true, 9},    {'a', false, 10}, {'f', false, 15}, {'A', false, 10},
      {'F', false, 15}, {'/', false, -1},  {':', false, -1}, {'@', false, -1}, {'G', false, -1},
      {'`', false, -1}, {'g', false, -1},  {' ', false, -1}, {'\0', false, -1},
  };
  for (const auto& o : ornekler) {
    EXPECT_EQ(ondalikRakamMi(o.c), o.rakam) << o.c;
    EXPECT_EQ(onaltilikDeger(o.c), o.onaltilik) << o.c;
  }
  // Bytes of UTF-8 sequences and of other code pages are never digits, whatever the
  // signedness of char.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_FALSE(ondalikRakamMi(c)) << b;
    EXPECT_EQ(onaltilikDeger(c), -1) << b;
    EXPECT_EQ(asciiKucuk(c), c) << b;
  }
}

TEST(Ascii, HarfsizEsitlik) {
  struct Ornek {
    std::string_view a, b;
    bool esit;
  } ornekler[] = {
      {"", "", true},
      {"HTTP", "http", true},
      {"Content-Length", "cONTENT-lENGTH", true},
      {"services.exe", "SERVICES.EXE", true},
      {"http", "https", false},
      {"[", "{", false},        // 0x5B and 0x7B differ only in the case bit, but are not letters
      {"@", "`", false},
      {"\xC4", "\xE4", false},  // Latin-1 A and a with diaeresis: not ASCII, not folded
      {"\u0130", "i", false},   // dotted capital I
  };
  for (const auto& o : ornekler) {
    EXPECT_EQ(asciiHarfsizEsit(o.a, o.b), o.esit) << o.a << " / " << o.b;
    EXPECT_EQ(asciiHarfsizEsit(o.b, o.a), o.esit) << o.b << " / " << o.a;
  }
}

TEST(YaDa, BosOlanYerineIkinci) {
  EXPECT_EQ(yaDa("", "b"), "b");
  EXPECT_EQ(yaDa(" \t\xC2\x85", "b"), "b");
  EXPECT_EQ(yaDa(" neden ", "b"), " neden ");  // not trimmed
  EXPECT_EQ(yaDa("a", ""), "a");
}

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

TEST(Utf8, CozUzunlukVeKod) {
  struct Durum {
    std::string girdi;
    std::size_t uzunluk;   // strict
    std::size_t vekilli;   // with a lone surrogate allowed
    char32_t kod;          // when well-formed
  } durumlar[] = {
      {"A", 1, 1, U'A'},
      {"ş", 2, 2, 0x15F},
      {"€", 3, 3, 0x20AC},
      {"😀", 4, 4, 0x1F600},
      {"\xED\xA0\x80", 0, 3, 0xD800},
      {"\xED\xBF\xBF", 0, 3, 0xDFFF},
      {"\xC0\x80", 0, 0, 0},          // overlong
      {"\xE0\x9F\xBF", 0, 0, 0},      // overlong three-byte
      {"\xF4\x90\x80\x80", 0, 0, 0},  // above U+10FFFF
      {"\xE2\x82", 0, 0, 0},          // cut off
      {"\x80", 0, 0, 0},
  };
  for (const auto& d : durumlar) {
    char32_t kod = 0;
    EXPECT_EQ(utf8Coz(d.girdi, 0, kod), d.uzunluk) << d.girdi;
    if (d.uzunluk != 0) {
      EXPECT_EQ(kod, d.kod) << d.girdi;
    }
    EXPECT_EQ(utf8Coz(d.girdi, 0, kod, true), d.vekilli) << d.girdi;
    if (d.vekilli != 0) {
      EXPECT_EQ(kod, d.kod) << d.girdi;
    }
    // The reader never stalls: a bad byte is one U+FFFD of length 1.
    EXPECT_EQ(utf8KarakterOku(d.girdi, 0, kod), d.vekilli == 0 ? 1u : d.vekilli) << d.girdi;
    if (d.vekilli == 0) {
      EXPECT_EQ(kod, char32_t{0xFFFD}) << d.girdi;
    }
  }
  // Decoding starts at the index given, not at the front.
  char32_t kod = 0;
  EXPECT_EQ(utf8Coz("aş", 1, kod), 2u);
  EXPECT_EQ(kod, char32_t{0x15F});
}

}  // namespace
}  // namespace varnik
