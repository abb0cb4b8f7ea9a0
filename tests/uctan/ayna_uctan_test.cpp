// The record of what each scale confirmed, end to end: the real program (natively, or
// under Wine in either code page) and terazi-sim. A send of 2,000 recorded and shown, the
// changed ones alone reaching the scale, a list with nothing changed never reaching it, a
// stored job deciding at delivery, a clear, a send cut off by SIGKILL sent again whole,
// and a program without the setting, to which none of it exists.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kUrunSayisi = 2000;

std::string ad(int i) { return "Kaşar ığdır Şeftali " + std::to_string(i); }

// Products 1..kUrunSayisi, each at 1.50 unless `fiyatlar` gives another price.
std::string govde(int port, const std::map<int, std::string>& fiyatlar = {}) {
  std::string g = R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[)";
  for (int i = 1; i <= kUrunSayisi; ++i) {
    const auto f = fiyatlar.find(i);
    g += (i > 1 ? "," : "") + std::string(R"({"pluNo":")") + std::to_string(i) + R"(","ad":")" + ad(i) +
         R"(","fiyat":)" + (f != fiyatlar.end() ? f->second : "1.50") + "}";
  }
  return g + "]}";
}

std::map<int, std::string> degisenFiyatlar(int bas, int sayi, const char* fiyat) {
  std::map<int, std::string> m;
  for (int i = 0; i < sayi; ++i) m[bas + i * 7] = fiyat;
  return m;
}

rapidjson::Document json(const std::string& metin) {
  rapidjson::Document d;
  d.Parse(metin.c_str(), metin.size());
  return d;
}

// The PLU numbers of each send task the scale received, in order.
std::vector<std::vector<std::string>> gonderimler(const TeraziSim& t) {
  std::vector<std::vector<std::string>> g;
  for (const auto& s : t.kayitSatirlari()) {
    auto d = json(s);
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("urunler")) continue;
    std::vector<std::string> nolar;
    for (const auto& u : d["urunler"].GetArray()) nolar.emplace_back(u["2"].GetString());
    g.push_back(std::move(nolar));
  }
  return g;
}

std::optional<Yanit> basliklaIstek(int port, const std::string& yontem, const std::string& hedef,
                                   const std::string& govde, const std::string& basliklar) {
  HamBaglanti b(port);
  if (!b.bagli() || !b.gonder(istekMetni(yontem, hedef, govde, basliklar))) return std::nullopt;
  return b.yanitAl(120s);
}

// The files the program made for the library that are in the temporary folder now.
std::set<fs::path> kalanDosyalar() {
  std::set<fs::path> s;
  std::error_code e;
  for (const auto& d : fs::directory_iterator(programlar().geciciKlasor, e)) {
    if (d.path().filename().string().starts_with("VARNIK_ERP_")) s.insert(d.path());
  }
  return s;
}

struct AynaUctan : ::testing::Test {
  fs::path veri = calismaKlasoru() / "veri";
  void SetUp() override {
    fs::remove_all(veri);
    fs::create_directories(veri);
  }
  Ortam ortam(bool ayna = true) const {
    Ortam o{{"VARNIK_VERI", programlar().wine() ? "Z:" + veri.string() : veri.string()}};
    if (ayna) o["VARNIK_AYNA"] = "1";
    return o;
  }
};

TEST_F(AynaUctan, KayitYalnizcaDegisenleriTeraziyeGonderir) {
  TeraziSim terazi;
  Kopru k(ortam());
  const std::string urunlerYolu = "/v1/teraziler/127.0.0.1:" + std::to_string(terazi.port()) + "/urunler";
  const std::string liste = govde(terazi.port());
  auto y = k.istek("POST", "/v1/terazi/urunler", liste);
  ASSERT_TRUE(y) << k.log();
  ASSERT_EQ(y->durum, 200) << y->govde;
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":2000}\n");
  EXPECT_EQ(y->basliklar.count("preference-applied"), 0u);

  // What the scale was last sent for PLU 17: its price, its name as the scale received it.
  y = k.istek("GET", urunlerYolu + "?pluNo=17");
  ASSERT_TRUE(y);
  ASSERT_EQ(y->durum, 200) << y->govde;
  auto d = json(y->govde);
  ASSERT_TRUE(d.IsObject()) << y->govde;
  ASSERT_EQ(d["urunler"].Size(), 1u) << y->govde;
  const auto& u17 = d["urunler"][0];
  EXPECT_STREQ(u17["urun"]["fiyat"].GetString(), "1.50");
  EXPECT_EQ(std::string(u17["urun"]["ad"].GetString()), ansidenGecmis(ad(17)));
  EXPECT_TRUE(u17.HasMember("teslimZamani"));
  y = k.istek("GET", "/v1/teraziler");
  ASSERT_TRUE(y);
  EXPECT_NE(y->govde.find("\"urunSayisi\":2000"), std::string::npos) << y->govde;

  // Twenty prices changed: exactly those reach the scale.
  auto yirmi = degisenFiyatlar(3, 20, "2.75");
  y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port(), yirmi),
                    "Prefer: yalnizca-degisenler\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":20,\"atlananKayitSayisi\":1980}\n");
  EXPECT_EQ(y->basliklar["preference-applied"], "yalnizca-degisenler");
  auto g = gonderimler(terazi);
  ASSERT_EQ(g.size(), 2u);
  std::vector<std::string> beklenen;
  for (const auto& [no, fiyat] : yirmi) beklenen.push_back(std::to_string(no));
  EXPECT_EQ(g[1], beklenen);

  // The same list again: 200 and no task.
  y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port(), yirmi),
                    "Prefer: yalnizca-degisenler\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":0,\"atlananKayitSayisi\":2000}\n");
  EXPECT_EQ(gonderimler(terazi).size(), 2u);

  // A stored job decides at delivery: five more changed, five go.
  auto bes = yirmi;
  for (int i : {1, 2, 500, 1999, 2000}) bes[i] = "4.10";
  y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port(), bes),
                    "Prefer: respond-async, yalnizca-degisenler\r\n");
  ASSERT_TRUE(y);
  ASSERT_EQ(y->durum, 202) << y->govde;
  EXPECT_EQ(y->basliklar["preference-applied"], "respond-async, yalnizca-degisenler");
  const std::string yer = y->basliklar["location"];
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", yer);
    return is && is->govde.find("\"tamamlandi\"") != std::string::npos;
  }, 60s)) << k.log();
  y = k.istek("GET", yer);
  EXPECT_NE(y->govde.find(R"("sonuc":{"durum":200,"islenenKayitSayisi":5,"atlananKayitSayisi":1995})"),
            std::string::npos)
      << y->govde;
  g = gonderimler(terazi);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[2], (std::vector<std::string>{"1", "2", "500", "1999", "2000"}));

  // After a clear the whole list goes.
  y = k.istek("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","port":)" + std::to_string(terazi.port()) + "}");
  ASSERT_TRUE(y);
  ASSERT_EQ(y->durum, 200) << y->govde;
  y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port(), bes), "Prefer: yalnizca-degisenler\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":2000,\"atlananKayitSayisi\":0}\n");
  EXPECT_EQ(gonderimler(terazi).back().size(), 2000u);
}

TEST_F(AynaUctan, OldurulenGonderimTekrarTamGider) {
  // A scale that takes 1 ms per product: a send of 2,000 lasts 2 s.
  TeraziSim terazi({"--urun-gecikme-ms", "1"});
  const std::string liste = govde(terazi.port());
  {
    Kopru k(ortam());
    auto y = k.istek("POST", "/v1/terazi/urunler", liste);
    ASSERT_TRUE(y);
    ASSERT_EQ(y->durum, 200) << y->govde << k.log();
    // Thirty prices changed, sent whole; the bridge is killed while the scale stores them.
    const auto onceki = kalanDosyalar();
    HamBaglanti b(k.port());
    ASSERT_TRUE(b.gonder(istekMetni("POST", "/v1/terazi/urunler", govde(terazi.port(), degisenFiyatlar(5, 30, "3.30")))));
    ASSERT_TRUE(bekleKadar([&] { return gonderimler(terazi).size() == 2; }, 60s));
    k.surec().sinyal(SIGKILL);
    ASSERT_TRUE(k.surec().bekle(30s));
    // The pack file of the killed send is the only one it leaves; no later start removes
    // a file that young, so the test does.
    for (const auto& d : kalanDosyalar()) {
      if (!onceki.contains(d)) fs::remove(d);
    }
  }
  Kopru k(ortam());
  // The old list: the scale may hold either price of any of the 2,000, so all go.
  auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", liste, "Prefer: yalnizca-degisenler\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":2000,\"atlananKayitSayisi\":0}\n") << k.log();
  auto g = gonderimler(terazi);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[2].size(), 2000u);
}

TEST_F(AynaUctan, AyarsizTercihYokSayilirRotalarYok) {
  TeraziSim terazi;
  Kopru k(ortam(false));
  for (int i = 0; i < 2; ++i) {
    auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port()),
                           "Prefer: yalnizca-degisenler\r\n");
    ASSERT_TRUE(y);
    EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":2000}\n");
    EXPECT_EQ(y->basliklar.count("preference-applied"), 0u);
  }
  EXPECT_EQ(gonderimler(terazi).size(), 2u);
  for (const auto& [yontem, hedef] :
       {std::pair{"GET", std::string("/v1/teraziler")},
        {"GET", "/v1/teraziler/127.0.0.1:" + std::to_string(terazi.port()) + "/urunler"},
        {"DELETE", "/v1/teraziler/127.0.0.1:" + std::to_string(terazi.port()) + "/urunler"}}) {
    auto y = k.istek(yontem, hedef);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->durum, 404) << yontem << " " << hedef;
  }
}

}  // namespace
}  // namespace varnik::test
