/*
 * Checks how yanitiHazirla turns a handler's HttpYanit into the GidenYanit to be sent: which
 * headers survive, what length is announced and when the answer is replaced. The time is passed
 * in, so the Date header can be compared as fixed text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "internal/http/yanit.hpp"

namespace varnik::http::detay {
namespace {

// Returns an empty string when the header is absent. A header found twice fails the test through
// EXPECT_LE, which does not stop it, and the last value is returned.
std::string baslik(const GidenYanit& g, const char* ad) {
  std::string bulunan;
  int kac = 0;
  for (const auto& b : g.basliklar) {
    if (b.ad == ad) {
      bulunan = b.deger;
      ++kac;
    }
  }
  EXPECT_LE(kac, 1) << ad;
  return bulunan;
}

const auto kAn = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));

TEST(YanitHazirlama, SunucununCerceveBasliklariniYonlendiriciBelirleyemez) {
  HttpYanit y;
  y.durum = 201;
  y.basliklar = {{"Content-Length", "999"}, {"transfer-encoding", "chunked"}, {"CONNECTION", "keep-alive"},
                 {"X-Ozel", "bir"},         {"Content-Type", "application/json"}};
  y.govde = "{}\n";
  auto g = yanitiHazirla(y, false, kAn);
  EXPECT_EQ(g.durum, 201u);
  EXPECT_EQ(g.uzunluk, 3u);
  EXPECT_EQ(g.govde, "{}\n");
  EXPECT_EQ(baslik(g, "X-Ozel"), "bir");
  EXPECT_EQ(baslik(g, "Content-Type"), "application/json");
  EXPECT_EQ(baslik(g, "Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  for (const auto& b : g.basliklar) {
    EXPECT_NE(b.ad, "Content-Length");
    EXPECT_NE(b.ad, "transfer-encoding");
    EXPECT_NE(b.ad, "CONNECTION");
  }
}

TEST(YanitHazirlama, GuvenleGonderilemeyenBasliklarDusurulur) {
  HttpYanit y;
  // One fault per entry: CR LF or a bare LF in a value, a space in a name, an empty name, a NUL in
  // a value. The NUL needs the explicit length 3, or the string would end at "a".
  y.basliklar = {{"X-Bolunmus", "a\r\nSet-Cookie: b"}, {"X-Satir", "a\nb"}, {"X Bosluklu", "c"},
                 {"", "bos ad"},                       {std::string("X-Nul"), std::string("a\0b", 3)},
                 {"X-Iyi", "d"}};
  auto g = yanitiHazirla(y, false, kAn);
  ASSERT_EQ(g.basliklar.size(), 2u);  // X-Iyi and Date
  EXPECT_EQ(g.basliklar[0].ad, "X-Iyi");
  EXPECT_EQ(g.basliklar[1].ad, "Date");
}

TEST(YanitHazirlama, BasIstegiUzunluguKorurGovdeyiGondermez) {
  HttpYanit y;
  y.govde = "merhaba dünya";
  auto g = yanitiHazirla(y, true, kAn);
  // The length counts bytes, not characters: in UTF-8 the ü takes two, so these 13 characters make
  // 14. It is still announced although the body is left empty.
  EXPECT_EQ(g.uzunluk, std::string("merhaba dünya").size());
  EXPECT_TRUE(g.govde.empty());
}

TEST(YanitHazirlama, YonlendiricininTarihiKorunur) {
  HttpYanit y;
  y.basliklar = {{"date", "Mon, 01 Jan 2024 00:00:00 GMT"}};
  auto g = yanitiHazirla(y, false, kAn);
  // A single header means the lower-case "date" was recognised as the Date header and no second
  // one was added.
  ASSERT_EQ(g.basliklar.size(), 1u);
  EXPECT_EQ(g.basliklar[0].deger, "Mon, 01 Jan 2024 00:00:00 GMT");
}

TEST(YanitHazirlama, GecersizDurum500Olur) {
  // 99 and 1000 lie just outside the three-digit codes. The body is replaced along with the
  // status, so the handler's own text does not go out under a 500.
  for (unsigned durum : {0u, 99u, 1000u}) {
    SCOPED_TRACE(durum);
    HttpYanit y;
    y.durum = durum;
    y.govde = "gizli ayrıntı";
    auto g = yanitiHazirla(y, false, kAn);
    EXPECT_EQ(g.durum, 500u);
    EXPECT_EQ(g.govde, "500 Internal Server Error");
  }
}

TEST(HttpTarihi, GunAyVeDolgu) {
  using namespace std::chrono;
  EXPECT_EQ(httpTarihi(system_clock::time_point(seconds(0))), "Thu, 01 Jan 1970 00:00:00 GMT");
  // 2024-02-29 05:06:07 UTC, a leap day
  EXPECT_EQ(httpTarihi(system_clock::time_point(seconds(1709183167))), "Thu, 29 Feb 2024 05:06:07 GMT");
}

}  // namespace
}  // namespace varnik::http::detay
