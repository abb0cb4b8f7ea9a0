#include "internal/ortak/kodlama.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace varnik {
namespace {

// Each value's length at the edges of one to ten bytes, written and read back.
TEST(Kodlama, UzunlukSinirlarda) {
  constexpr auto enBuyuk = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t deger;
    std::size_t boy;
  } durumlar[] = {
      {0, 1},
      {127, 1},
      {128, 2},
      {16383, 2},
      {16384, 3},
      {0xFFFFFFFF, 5},
      {1ull << 35, 6},
      {(1ull << 63) - 1, 9},
      {1ull << 63, 10},
      {enBuyuk, 10},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.deger);
    EXPECT_EQ(uzunlukBoyu(d.deger), d.boy);
    char tampon[12] = {};
    tampon[d.boy] = '\x55';  // past the value: neither written nor read
    const char* son = uzunlukYaz(tampon, d.deger);
    EXPECT_EQ(son - tampon, static_cast<std::ptrdiff_t>(d.boy));
    EXPECT_EQ(tampon[d.boy], '\x55');
    const char* p = tampon;
    EXPECT_EQ(uzunlukOku(p), d.deger);
    EXPECT_EQ(p, son);
  }
}

// Small magnitudes stay small either side of zero, and the 32-bit ends come back.
TEST(Kodlama, Zigzag) {
  constexpr auto enKucuk = std::numeric_limits<std::int32_t>::min();
  constexpr auto enBuyuk = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t deger;
    std::uint32_t kod;
  } durumlar[] = {
      {0, 0}, {-1, 1}, {1, 2}, {-64, 127}, {63, 126}, {64, 128}, {enBuyuk, 0xFFFFFFFE}, {enKucuk, 0xFFFFFFFF},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.deger);
    EXPECT_EQ(zigzag(d.deger), d.kod);
    EXPECT_EQ(zigzagCoz(d.kod), d.deger);
  }
}

}  // namespace
}  // namespace varnik
