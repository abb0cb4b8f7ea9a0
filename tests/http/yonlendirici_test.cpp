#include <gtest/gtest.h>

#include "internal/http/yonlendirici.hpp"

namespace varnik::http {
namespace {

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

}  // namespace
}  // namespace varnik::http
