/*
 * Compares exact bytes of JSON strings and of whole answers, so a change in escaping, key order or
 * spacing fails a row. Each test walks its own table of inputs and expected text in one loop and
 * shares no state with the other. The second also reads the content type back out of the answer's
 * header list, since its answers must all carry the same one.
 */
#include "internal/api/json_yaz.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnik::api {
namespace {

using http::HttpYanit;

TEST(JsonMetni, Kacislar) {
  const struct {
    // As a std::string, the row with a NUL inside keeps its full 3 bytes; a char pointer would end
    // after the a.
    std::string metin;
    std::string beklenen;
  } durumlar[] = {
      {"", R"("")"},
      {"düz metin", R"("düz metin")"},
      {"\"tırnak\" ve \\", R"("\"tırnak\" ve \\")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {"\b\f\x01\x1f", R"("\u0008\u000c\u0001\u001f")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x7f", "\"\x7f\""},
      {"<b> & </b>", R"("<b> & </b>")"},
      {"ğüşıöçĞÜŞİÖÇ €", R"("ğüşıöçĞÜŞİÖÇ €")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", R"("a\u2028b\u2029")"},
      // Bytes that are not UTF-8, one replacement each.
      {"\xFF", R"("\ufffd")"},
      {"a\xC3", R"("a\ufffd")"},
      {"\xC3(", R"("\ufffd(")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"\xE2\x80", R"("\ufffd\ufffd")"},
      {"\x80z", R"("\ufffdz")"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(testing::PrintToString(d.metin));
    EXPECT_EQ(jsonMetni(d.metin), d.beklenen);
  }
}

// Gives the value of the last header whose name matches exactly, letter case included, or an empty
// string when none does, which then fails the comparison.
std::string turu(const HttpYanit& y) {
  std::string tur;
  for (const auto& b : y.basliklar)
    if (b.ad == "Content-Type") tur = b.deger;
  return tur;
}

// An empty string drops its key, while a number stays even at 0: sonucGovde{true, "", 0} yields
// basarili and islenenKayitSayisi but no hataMesaji.
TEST(YazJSON, KayitlarSiraliVeBosAnahtarlarsiz) {
  const struct {
    HttpYanit yanit;
    unsigned durum;
    std::string govde;
  } durumlar[] = {
      {yazJSON(400, hataGovde{false, "ip zorunlu"}), 400,
       "{\"basarili\":false,\"hataMesaji\":\"ip zorunlu\"}\n"},
      {yazJSON(400, hataGovde{false, ""}), 400, "{\"basarili\":false}\n"},
      {yazJSON(200, sonucGovde{true, "", 0}), 200,
       "{\"basarili\":true,\"islenenKayitSayisi\":0}\n"},
      {yazJSON(502, sonucGovde{false, "<hata> & \"x\"", -3}), 502,
       "{\"basarili\":false,\"hataMesaji\":\"<hata> & \\\"x\\\"\",\"islenenKayitSayisi\":-3}\n"},
      {yazJSON(200, bilgiGovde{true, "", "Ö: 1", "satır 1\r\nsatır 2"}), 200,
       "{\"basarili\":true,\"ozet\":\"Ö: 1\",\"hamMetin\":\"satır 1\\r\\nsatır 2\"}\n"},
      {yazJSON(502, bilgiGovde{false, "m", "", ""}), 502,
       "{\"basarili\":false,\"hataMesaji\":\"m\"}\n"},
      {yazJSON(200, bilgiGovde{true, "", "", "h"}), 200,
       "{\"basarili\":true,\"hamMetin\":\"h\"}\n"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    EXPECT_EQ(d.yanit.durum, d.durum);
    EXPECT_EQ(d.yanit.govde, d.govde);
    EXPECT_EQ(turu(d.yanit), "application/json; charset=utf-8");
  }
}

}  // namespace
}  // namespace varnik::api
