#include "internal/istek/fiyat.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnik::istek {
namespace {

struct FiyatDurumu {
  std::string girdi;
  std::optional<std::string> beklenen;  // nothing: "fiyat geçersiz"
};

TEST(FiyatYazi, Tablo) {
  const FiyatDurumu durumlar[] = {
      {"", "0.00"},
      {" \t\n", "0.00"},
      {"12.5", "12.50"},
      {"  12.5\xC2\xA0", "12.50"},  // trimmed, NO-BREAK SPACE included
      {"7", "7.00"},
      {"1.2e1", "12.00"},
      {"1E2", "100.00"},
      {"1.50E+2", "150.00"},
      {"0", "0.00"},
      {"-0", "-0.00"},
      // Ties go to the even digit, judged on the double's exact value.
      {"0.125", "0.12"},
      {"0.375", "0.38"},
      {"2.675", "2.67"},  // its double lies just below the tie
      {"1.005", "1.00"},
      {"0.005", "0.01"},  // its double lies just above the tie
      {"-0.001", "-0.00"},
      {"-2.5", "-2.50"},
      {"9007199254740993", "9007199254740992.00"},
      {"123456789012345678901234567890", "123456789012345677877719597056.00"},
      // Beyond the largest double, however it is written.
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1.7976931348623159e308", std::nullopt},
      {"1e99999999999999999999", std::nullopt},
      {"0.0000000000000000000000000000001e400", std::nullopt},
      // Too small for a double: zero, the sign kept.
      {"1e-400", "0.00"},
      {"-1e-400", "-0.00"},
      {"2.4703282292062327e-324", "0.00"},
      {"1e-99999999999999999999", "0.00"},
      {"100000000000000000000000000000000000e-400", "0.00"},
      {"0e999999", "0.00"},
      // The magnitude counts digits and exponent together.
      {"1" + std::string(400, '0') + "e-10", std::nullopt},
      {"0." + std::string(400, '0') + "1", "0.00"},
      {"-0." + std::string(400, '0') + "1e5", "-0.00"},
      {"0." + std::string(400, '0') + "1e720", std::nullopt},
      // Not JSON numbers: from_chars alone would take some of these.
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"+1", std::nullopt},
      {"12,5", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"01", std::nullopt},
      {"1e", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.girdi);
    const auto sonuc = fiyatYazi(d.girdi);
    if (d.beklenen) {
      ASSERT_TRUE(sonuc.has_value()) << sonuc.error().metin();
      EXPECT_EQ(*sonuc, *d.beklenen);
    } else {
      ASSERT_FALSE(sonuc.has_value()) << *sonuc;
      EXPECT_EQ(sonuc.error().metin(), "fiyat geçersiz");
    }
  }
}

TEST(FiyatYazi, EnBuyukDoubleTamYazilir) {
  const auto sonuc = fiyatYazi("1.7976931348623157e308");
  ASSERT_TRUE(sonuc.has_value());
  EXPECT_EQ(sonuc->size(), 309u + 3u);
  EXPECT_TRUE(sonuc->starts_with("17976931348623157081"));
  EXPECT_TRUE(sonuc->ends_with(".00"));
}

TEST(JsonSayisiMi, Dilbilgisi) {
  for (const char* gecerli : {"0", "-0", "12", "12.5", "0.5", "1e5", "1E+5", "1e-5", "-1.25e-10"}) {
    EXPECT_TRUE(jsonSayisiMi(gecerli)) << gecerli;
  }
  for (const char* gecersiz : {"", "-", "+1", "01", "1.", ".1", "1e", "1e+", "1.e5", " 1", "1 ",
                               "1,5", "0x1", "Infinity", "NaN", "1e5.5", "--1"}) {
    EXPECT_FALSE(jsonSayisiMi(gecersiz)) << gecersiz;
  }
}

}  // namespace
}  // namespace varnik::istek
