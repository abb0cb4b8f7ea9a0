// Every statement the store runs per request or per wake-up of the worker reaches its
// rows through an index or the row number: none walks the whole jobs table, so a store
// with thousands of waiting jobs answers as fast as an empty one.

#include <gtest/gtest.h>

#include <string>

#include "internal/teslim/depo.hpp"
#include "internal/teslim/depo_sql.hpp"
#include "internal/teslim/vt.hpp"
#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim {
namespace {

using sdl::test::GeciciKlasor;

TEST(DepoPlani, HicbirIfadeIslerTablosunuTaramaz) {
  GeciciKlasor klasor;
  const auto yol = GeciciKlasor::fsYolu(klasor.yol(kDepoDosyasi));
  {
    DepoAyarlari a;
    a.yol = yol;
    TeslimDeposu depo(a);
    const model::TeslimIstegi istek{model::TeslimIslemi::UrunGonder, "127.0.0.1", 4001, "{}", 1, "k"};
    ASSERT_TRUE(depo.kabulEt(istek, model::Zaman(std::chrono::seconds(1'800'000'000))));
  }
  auto vt = Vt::ac(yol, false);
  ASSERT_TRUE(vt) << vt.error().metin();
  // The store keeps no statistics (it never runs ANALYZE): the planner's choice is the
  // same here as with any number of rows.
  for (const std::string_view metin : sql::kIfadeler) {
    SCOPED_TRACE(std::string(metin));
    auto plan = vt->hazirla("EXPLAIN QUERY PLAN " + std::string(metin));
    ASSERT_TRUE(plan) << plan.error().metin();
    int satir = 0;
    for (;;) {
      auto r = plan->adim();
      ASSERT_TRUE(r) << r.error().metin();
      if (!*r) break;
      ++satir;
      const std::string ayrinti = plan->metin(3);
      EXPECT_FALSE(ayrinti.starts_with("SCAN ")) << ayrinti;
    }
    // An insert has no plan of its own; every query and change has one.
    if (!metin.starts_with("INSERT")) {
      EXPECT_GT(satir, 0);
    }
  }
}

}  // namespace
}  // namespace varnik::teslim
