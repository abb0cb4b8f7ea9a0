// Quoting outside input: where the cut falls, and that it never splits a character.

#include "internal/ortak/alinti.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnik {
namespace {

// The limit counts characters and the ellipsis comes on top of it: "abcde" with limit 4 keeps four
// letters and adds "…", while "abcd" stays as it is.
TEST(Alinti, IlkKarakterlerVeUcNokta) {
  const std::string on(10, 'a');
  struct Durum {
    const char* ad;
    std::string girdi;
    std::size_t enCok;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"boş", "", 4, ""},
      {"sınırda", "abcd", 4, "abcd"},
      {"bir fazla", "abcde", 4, "abcd…"},
      {"Türkçe harfler karakter sayılır", "çğışöü", 3, "çğı…"},
      {"dört baytlık karakter", "😀😀😀", 2, "😀😀…"},
      {"geçersiz bayt tek karakter", "\xff\xfe" "abc", 2, "\xff\xfe…"},
      {"NUL bir karakterdir", std::string("a\0b", 3), 2, std::string("a\0…", 5)},
      {"varsayılan sınır 64", on + std::string(60, 'b'), kAlintiSiniri, on + std::string(54, 'b') + "…"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(alinti(d.girdi, d.enCok), d.beklenen) << d.ad;
}

// Here the limit is in bytes and includes the ellipsis, which takes three in UTF-8. With limit 6,
// "abcdefg" keeps 6 - 3 = 3 letters; with limit 2 not even the ellipsis fits, so the result is
// empty.
TEST(Alinti, BaytlaKisaltmaSinirdaKalir) {
  struct Durum {
    const char* ad;
    std::string girdi;
    std::size_t enCok;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"sığar", "abcdef", 6, "abcdef"},
      {"bir bayt fazla", "abcdefg", 6, "abc…"},
      {"iki baytlık harf bölünmez", "aaçç", 5, "aa…"},
      {"üç noktaya yer yok", "abcdef", 2, ""},
  };
  for (const auto& d : durumlar) {
    const std::string s = baytlaKisalt(d.girdi, d.enCok);
    EXPECT_EQ(s, d.beklenen) << d.ad;
    EXPECT_LE(s.size(), d.enCok) << d.ad;
  }
  const std::string buyuk(31 * 1024 * 1024, 'x');
  // 1021 letters and the three-byte ellipsis fill the limit exactly.
  EXPECT_EQ(baytlaKisalt(buyuk, 1024).size(), 1024u);
}

}  // namespace
}  // namespace varnik
