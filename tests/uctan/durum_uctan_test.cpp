// The status route of the real program: its code page, its library and agent, and an
// operation that went through the stand-in library to terazi-sim.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

// Under Wine the ANSI code page follows the Unix locale the test was started in.
std::string beklenenKodSayfasi() {
  if (!programlar().wine()) return "UTF-8";  // the program runs under tr_TR.UTF-8
  const char* yerel = std::getenv("VARNIK_LC_ALL");
  return yerel != nullptr && std::string(yerel).starts_with("tr_TR") ? "1254" : "1252";
}

rapidjson::Document coz(const std::string& govde) {
  rapidjson::Document d;
  d.Parse(govde.c_str(), govde.size());
  return d;
}

TEST(DurumUctan, KodSayfasiKutuphaneVeIslem) {
  TeraziSim terazi;
  Kopru k;
  const std::string adres = "\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(terazi.port());
  auto g = k.istek("POST", "/v1/terazi/urunler", "{" + adres + R"(,"urunler":[{"pluNo":"1"},{"pluNo":"2"}]})");
  ASSERT_TRUE(g);
  ASSERT_EQ(g->durum, 200) << g->govde << k.log();

  auto y = k.istek("GET", "/v1/durum");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200);
  EXPECT_EQ(y->basliklar["content-type"], "application/json; charset=utf-8");
  const auto d = coz(y->govde);
  ASSERT_TRUE(d.IsObject()) << y->govde;
  EXPECT_EQ(std::string(d["kodSayfasi"].GetString()), beklenenKodSayfasi());
  EXPECT_EQ(std::string(d["ajan"].GetString()), "calisiyor");
  // The project's version, and the commit when built from a git checkout.
  const std::string surum = d["surum"].GetString();
  const auto arti = surum.find('+');
  EXPECT_EQ(std::count(surum.begin(), surum.begin() + std::min(arti, surum.size()), '.'), 2) << surum;
  if (arti != std::string::npos) {
    EXPECT_GE(surum.size() - arti - 1, 4u) << surum;
    EXPECT_EQ(surum.find_first_not_of("0123456789abcdef", arti + 1), std::string::npos) << surum;
  }

  const auto& kutuphane = d["kutuphane"];
  const std::string yol = kutuphane["yol"].GetString();
  if (programlar().wine()) {
    EXPECT_TRUE(yol.size() > 3 && yol[1] == ':' && yol[2] == '\\' && yol.ends_with("\\SDLSYNC.dll")) << yol;
    // The stand-in carries a version resource.
    ASSERT_TRUE(kutuphane.HasMember("surum")) << y->govde;
    EXPECT_EQ(std::string(kutuphane["surum"].GetString()), "2.7.0.15");
  } else {
    EXPECT_TRUE(std::filesystem::equivalent(yol, programlar().kopruKlasoru / "SDLSYNC.dll")) << yol;
    EXPECT_FALSE(kutuphane.HasMember("surum")) << y->govde;
  }

  EXPECT_EQ(d["islemler"]["toplam"].GetInt(), 1);
  EXPECT_EQ(d["islemler"]["basarili"].GetInt(), 1);
  EXPECT_EQ(d["bekleyen"].GetInt(), 0);
  ASSERT_EQ(d["sonIslemler"].Size(), 1u);
  const auto& islem = d["sonIslemler"][0];
  EXPECT_EQ(std::string(islem["islem"].GetString()), "urunGonder");
  EXPECT_EQ(std::string(islem["terazi"].GetString()), "127.0.0.1:" + std::to_string(terazi.port()));
  EXPECT_EQ(islem["urunSayisi"].GetInt(), 2);
  EXPECT_EQ(islem["durum"].GetInt(), 200);
  EXPECT_EQ(std::string(islem["mesaj"].GetString()), "");

  auto bas = k.istek("HEAD", "/v1/durum");
  ASSERT_TRUE(bas);
  EXPECT_EQ(bas->durum, 200);
  EXPECT_EQ(bas->govde, "");
  auto sayfa = k.istek("GET", "/");
  ASSERT_TRUE(sayfa);
  EXPECT_EQ(sayfa->durum, 200);
  EXPECT_EQ(sayfa->basliklar["content-type"], "text/html; charset=utf-8");
  EXPECT_NE(sayfa->govde.find("/v1/durum"), std::string::npos);
}

// Natively the code page is the codeset of whatever locale the program is started in.
TEST(DurumUctan, YerelKodSetiAdi) {
  if (programlar().wine()) GTEST_SKIP() << "under Wine the locale picks a Windows code page (above)";
  const struct {
    const char* yerel;
    const char* beklenen;
  } durumlar[] = {{"C", "ANSI_X3.4-1968"}, {"tr_TR.UTF-8", "UTF-8"}};
  for (const auto& c : durumlar) {
    Kopru k(Ortam{{"LC_ALL", c.yerel}});
    auto y = k.istek("GET", "/v1/durum");
    ASSERT_TRUE(y) << c.yerel;
    const auto d = coz(y->govde);
    ASSERT_TRUE(d.IsObject()) << y->govde;
    EXPECT_EQ(std::string(d["kodSayfasi"].GetString()), c.beklenen) << c.yerel;
    EXPECT_EQ(std::string(d["ajan"].GetString()), "calisiyor");
  }
}

}  // namespace
}  // namespace varnik::test
