#include "internal/ortak/sistem.hpp"

#include <gtest/gtest.h>

namespace varnik::sdl {
namespace {

TEST(Utf16, Utf8denKodlama) {
  struct Durum {
    std::string girdi;
    std::u16string beklenen;
  } durumlar[] = {
      {"", u""},
      {"AB", u"AB"},
      {"şğıİ", u"\u015F\u011F\u0131\u0130"},
      {"€", u"\u20AC"},
      {"😀", u"\xD83D\xDE00"},                            // one pair
      {"a\xFF" "b", u"a\uFFFDb"},                         // a bad byte, then on with the next
      {"\xC3", u"\uFFFD"},                                // cut at the end
      {"\xE2\x82" "x", u"\uFFFD\uFFFDx"},                 // cut: each byte stands alone
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80", u"\xD800"},                        // a lone surrogate stays one unit
      {"\xED\xBF\xBF", u"\xDFFF"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& d : durumlar) EXPECT_EQ(utf8ToUtf16(d.girdi), d.beklenen) << d.girdi;
}

TEST(Utf16, Utf8eCozme) {
  struct Durum {
    std::u16string girdi;
    std::string beklenen;
  } durumlar[] = {
      {u"", ""},
      {u"\u015F\u0130", "şİ"},
      {u"\xD83D\xDE00", "😀"},
      {u"\xD83D", "\uFFFD"},                    // high surrogate at the end
      {u"\xD83Dx", "\uFFFDx"},                  // high surrogate before a letter
      {u"\xDE00\xD83D", "\uFFFD\uFFFD"},        // the pair the wrong way round
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& d : durumlar) EXPECT_EQ(utf16ToUtf8(d.girdi), d.beklenen) << d.beklenen;
}

}  // namespace
}  // namespace varnik::sdl
