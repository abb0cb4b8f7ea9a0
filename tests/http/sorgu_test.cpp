/*
 * Tables of inputs and expected results for three helpers that take a request target apart: one
 * splits it into path and query, one undoes percent-encoding, and one finds a name's value in a
 * query. No server is involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/http/sorgu.hpp"

namespace varnik::http {
namespace {

TEST(HedefAyir, YolVeSorgu) {
  const struct {
    const char* hedef;
    const char* yol;
    const char* sorgu;
  } durumlar[] = {
      {"/v1/terazi/bilgi", "/v1/terazi/bilgi", ""},
      {"/v1/terazi/bilgi?ip=1&port=2", "/v1/terazi/bilgi", "ip=1&port=2"},
      {"/v1/terazi/bilgi?", "/v1/terazi/bilgi", ""},
      {"/a?b?c", "/a", "b?c"},
      {"http://127.0.0.1:3005/v1/terazi/bilgi?ip=1", "/v1/terazi/bilgi", "ip=1"},
      {"HTTP://localhost", "/", ""},
      {"http://localhost?x=1", "/", "x=1"},
      {"*", "*", ""},
      {"/x?u=http://y/z", "/x", "u=http://y/z"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.hedef);
    const Hedef h = hedefAyir(d.hedef);
    EXPECT_EQ(h.yol, d.yol);
    EXPECT_EQ(h.sorgu, d.sorgu);
  }
}

// The flag turns a plus into a space, as forms need and paths do not. A broken escape gives no
// value at all, not a partial result; %%20 fails because the first percent sign is followed by
// another.
TEST(YuzdeCoz, Tablo) {
  EXPECT_EQ(yuzdeCoz("a%20b%2F%2f", false), "a b//");
  EXPECT_EQ(yuzdeCoz("a+b", false), "a+b");
  EXPECT_EQ(yuzdeCoz("a+b", true), "a b");
  EXPECT_EQ(yuzdeCoz("%C3%A7", true), "\xC3\xA7");
  // The length is explicit because a plain "\0" would build an empty string.
  EXPECT_EQ(yuzdeCoz("%00", true), std::string("\0", 1));
  for (const char* bozuk : {"%", "%2", "%zz", "a%2", "%g0", "%%20"}) {
    EXPECT_FALSE(yuzdeCoz(bozuk, true).has_value()) << bozuk;
  }
}

// Pairs are split before they are decoded, so %2B yields a real plus and i%70 matches ip. A
// missing name and an empty value both give an empty string.
TEST(SorguDegeri, StandartFormCozumu) {
  const struct {
    const char* sorgu;
    const char* ad;
    const char* deger;
  } durumlar[] = {
      {"ip=127.0.0.1&port=4001", "ip", "127.0.0.1"},
      {"ip=127.0.0.1&port=4001", "port", "4001"},
      {"ip=127.0.0.1&ip=10.0.0.1", "ip", "127.0.0.1"},  // the first value
      {"port=80", "ip", ""},
      {"", "ip", ""},
      {"ip", "ip", ""},
      {"ip=", "ip", ""},
      {"ip=a=b", "ip", "a=b"},
      {"&&ip=1&&", "ip", "1"},
      {"i%70=%31%32%37.0.0.1", "ip", "127.0.0.1"},
      {"ip=+127.0.0.1+", "ip", " 127.0.0.1 "},
      {"ip=%2B1", "ip", "+1"},
      {"IP=1", "ip", ""},  // names are case-sensitive
      // A pair that does not decode is skipped; later pairs still count.
      {"ip=%zz&ip=127.0.0.1", "ip", "127.0.0.1"},
      {"i%zp=1&ip=2", "ip", "2"},
      {"ip=%zz", "ip", ""},
      // So is a pair holding a semicolon.
      {"ip=127.0.0.1;port=5", "ip", ""},
      {"ip=127.0.0.1;port=5&ip=10.0.0.1", "ip", "10.0.0.1"},
      {"port=5;x&ip=1", "port", ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.sorgu) + " / " + d.ad);
    EXPECT_EQ(sorguDegeri(d.sorgu, d.ad), d.deger);
  }
}

}  // namespace
}  // namespace varnik::http
