/*
 * Checks the router in two tables: how temizYol normalises a path, and which complete answers
 * Rotalar gives when no handler is to run. The two meet in the redirect, where a request for an
 * unclean path is sent to its clean form.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internal/http/yonlendirici.hpp"

namespace varnik::http {
namespace {

// Repeated slashes collapse, "." vanishes and ".." removes the segment before it, stopping at the
// root: "/../../v1" gives "/v1". Apart from the root, a result ends in a slash only if the input
// did, so "/v1/terazi/bilgi/./" keeps it and "/v1/terazi/bilgi/." does not. Three dots, or dots
// with other characters, form an ordinary segment.
TEST(TemizYol, Tablo) {
  const struct {
    const char* yol;
    const char* temiz;
  } durumlar[] = {
      {"/", "/"},
      {"/v1/terazi/bilgi", "/v1/terazi/bilgi"},
      {"/v1/terazi/bilgi/", "/v1/terazi/bilgi/"},
      {"//v1/terazi/bilgi", "/v1/terazi/bilgi"},
      {"/v1//terazi///bilgi", "/v1/terazi/bilgi"},
      {"/v1/terazi/bilgi//", "/v1/terazi/bilgi/"},
      {"/v1/./terazi/bilgi", "/v1/terazi/bilgi"},
      {"/v1/terazi/bilgi/.", "/v1/terazi/bilgi"},
      {"/v1/terazi/bilgi/./", "/v1/terazi/bilgi/"},
      {"/v1/x/../terazi/bilgi", "/v1/terazi/bilgi"},
      {"/v1/terazi/bilgi/..", "/v1/terazi"},
      {"/..", "/"},
      {"/../../v1", "/v1"},
      {"/a/../", "/"},
      {"//", "/"},
      {"/v1/%2E%2e/x", "/x"},  // an escaped dot is still a dot
      {"/v1/%2e/x", "/v1/x"},
      {"/v1/.../x", "/v1/.../x"},
      {"/v1/..x/x", "/v1/..x/x"},
      {"/a%2Fb/../c", "/c"},  // "%2F" is not a slash: the segment goes as one
      {"/a%zz/./b", "/a%zz/b"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.yol);
    EXPECT_EQ(temizYol(d.yol), d.temiz);
  }
}

// The router's own answers, whole and in order: what a client sees of them must not
// change with how they are built.
TEST(Rotalar, KendiCevaplariTamVeSirali) {
  Rotalar rotalar;
  // No row below reaches these handlers; they only make /a a known path. Both methods are needed
  // for the 405 row, whose Allow lists GET and POST as well as HEAD, which is never registered
  // itself.
  rotalar.ekle("GET /a", [](HttpIstek&, std::string_view) -> Yonlendirme { return HttpYanit{}; });
  rotalar.ekle("POST /a", [](HttpIstek&, std::string_view) -> Yonlendirme { return HttpYanit{}; });
  using Basliklar = std::vector<std::pair<std::string, std::string>>;
  const std::string kDuz = "text/plain; charset=utf-8";
  const struct {
    const char* yontem;
    const char* hedef;
    unsigned durum;
    Basliklar basliklar;
    const char* govde;
  } durumlar[] = {
      {"GET", "/b", 404, {{"Content-Type", kDuz}, {"X-Content-Type-Options", "nosniff"}}, "404 page not found\n"},
      {"GET", "*", 404, {{"Content-Type", kDuz}, {"X-Content-Type-Options", "nosniff"}}, "404 page not found\n"},
      {"PUT",
       "/a",
       405,
       {{"Content-Type", kDuz}, {"X-Content-Type-Options", "nosniff"}, {"Allow", "GET, HEAD, POST"}},
       "Method Not Allowed\n"},
      {"GET", "//a?x=1", 301, {{"Location", "/a?x=1"}, {"Content-Type", kDuz}}, "Moved Permanently\n"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.hedef);
    HttpIstek istek{d.yontem, d.hedef, {}};
    const Yonlendirme yon = rotalar.yonlendir(istek);
    // Has to stop the test here, since std::get would throw if the result held another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<HttpYanit>(yon));
    const auto& y = std::get<HttpYanit>(yon);
    EXPECT_EQ(y.durum, d.durum);
    Basliklar basliklar;
    // Copied into pairs so that one comparison covers names, values, order and number; an extra
    // header fails the row too.
    for (const auto& b : y.basliklar) basliklar.emplace_back(b.ad, b.deger);
    EXPECT_EQ(basliklar, d.basliklar);
    EXPECT_EQ(y.govde, d.govde);
  }
}

}  // namespace
}  // namespace varnik::http
