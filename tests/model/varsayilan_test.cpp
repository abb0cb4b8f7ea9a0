#include "internal/model/varsayilan.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace varnik::model {
namespace {

TEST(Varsayilan, BirimVeBirimeGoreDegerler) {
  struct Ornek {
    std::int32_t birimNo;
    std::int32_t birim;
    std::string_view flag;
    std::int32_t barkodFormat;  // when none was given
  } ornekler[] = {
      {0, 3, "27", 1},   // no unit: weighed goods
      {3, 3, "27", 1},
      {1, 1, "28", 2},
      {2, 2, "28", 2},
      {-3, -3, "28", 2},  // a negative unit is kept, not defaulted
  };
  for (const auto& o : ornekler) {
    SCOPED_TRACE(o.birimNo);
    const std::int32_t birim = birimVeyaVarsayilan(o.birimNo);
    EXPECT_EQ(birim, o.birim);
    EXPECT_EQ(etiketFlagVarsayilani(birim), o.flag);
    EXPECT_EQ(barkodFormatVeyaVarsayilan(std::nullopt, birim), o.barkodFormat);
  }
}

}  // namespace
}  // namespace varnik::model
