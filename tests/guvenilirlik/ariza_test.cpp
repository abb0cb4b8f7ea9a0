// Faults around the bridge: a scale that dies in the middle of a task or answers after the
// deadline, a library that reports a task's end twice, late, early or never. After each,
// the bridge answers every later request correctly and leaves no temporary file.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "tests/guvenilirlik/destek.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

struct Ariza : ::testing::Test {
  void TearDown() override { EXPECT_EQ(geciciDosyalar(), std::vector<std::string>{}); }

  static std::string gonderGovdesi(const TeraziSim& t, const std::string& plu) {
    return "{" + adresAlanlari(t) + ",\"urunler\":[{\"pluNo\":\"" + plu + "\",\"ad\":\"Ayran\"}]}";
  }

  // The three operations against a healthy scale, each answered as it should be.
  static void hepsiDogru(Kopru& k, const TeraziSim& t, const std::string& plu) {
    auto y = k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(t, plu));
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_EQ(y->govde, sonucGovdesi(1));
    y = k.istek("GET", bilgiHedefi(t));
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_NE(y->govde.find("\"ozet\":\"TERAZI-SIM | 1.0"), std::string::npos) << y->govde;
    y = k.istek("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(t) + "}");
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_EQ(y->govde, sonucGovdesi(0));
  }

  static void beklenmeyenSatirYok(const Kopru& k) {
    EXPECT_EQ(k.log().find("beklenmeyen"), std::string::npos) << k.log();
  }
};

// The scale process is killed while it holds a task: that task fails at the scale (502),
// the bridge goes on, and a new scale is served at once.
TEST_F(Ariza, TeraziGorevOrtasindaOlur) {
  Kopru k;
  struct Islem {
    const char* ad;
    std::string yontem;
  } islemler[] = {{"gönder", "POST"}, {"bilgi", "GET"}, {"sil", "DELETE"}};
  int plu = 1;
  for (const auto& is : islemler) {
    SCOPED_TRACE(is.ad);
    auto olen = std::make_unique<TeraziSim>(std::vector<std::string>{"--gecikme-ms", "20000"});
    const TeraziSim& o = *olen;
    auto cevap = std::async(std::launch::async, [&] {
      if (is.yontem == "POST") return k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(o, std::to_string(plu)));
      if (is.yontem == "GET") return k.istek("GET", bilgiHedefi(o));
      return k.istek("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(o) + "}");
    });
    // The scale has the task once its log shows it; then it dies.
    ASSERT_TRUE(bekleKadar([&] { return !o.kayitSatirlari().empty(); }, 10s));
    const int olenPort = o.port();
    olen->oldur();
    const auto bas = Saat::now();
    auto y = cevap.get();
    ASSERT_TRUE(y) << k.log();
    EXPECT_LT(Saat::now() - bas, 10s) << "a dead scale must not hold the request to its deadline";
    EXPECT_EQ(y->durum, 502) << y->govde;
    EXPECT_TRUE(y->govde.starts_with("{\"basarili\":false,\"hataMesaji\":\"TE_")) << y->govde;
    EXPECT_NE(y->govde.find(" (sistem hata kodu: "), std::string::npos) << y->govde;

    // Nobody listens there now: refused, answered the same way.
    y = k.istek("GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(olenPort));
    ASSERT_TRUE(y);
    EXPECT_EQ(y->durum, 502) << y->govde;

    TeraziSim yeni;
    hepsiDogru(k, yeni, std::to_string(++plu));
    EXPECT_EQ(yeni.kayitSatirlari().size(), 3u);
  }
  beklenmeyenSatirYok(k);
}

// How the library reports a task's end, switched while the bridge runs. Every timing that
// does report the end gives the normal answers; a second report changes nothing.
TEST_F(Ariza, GeriCagirmaZamanlamalari) {
  const fs::path ayar = calismaKlasoru() / "ayar.txt";
  std::ofstream(ayar).flush();
  TeraziSim terazi;
  Kopru k(Ortam{{"SDLSYNC_SIM_AYAR", programYolu(ayar)}});
  const char* modlar[] = {"", "erken", "iki", "durum:2", "durum:7", "gec:300", "iki", "erken"};
  int plu = 0;
  for (const char* mod : modlar) {
    SCOPED_TRACE(mod);
    std::ofstream(ayar, std::ios::trunc) << "SDLSYNC_SIM_GERI_CAGIRMA=" << mod << "\n";
    const auto bas = Saat::now();
    for (int tur = 0; tur < 3; ++tur) hepsiDogru(k, terazi, std::to_string(++plu));
    // The switch is in force: nine tasks each reported 300 ms late.
    if (std::string_view(mod) == "gec:300") {
      EXPECT_GE(Saat::now() - bas, 9 * 300ms);
    }
  }
  EXPECT_EQ(terazi.kayitSatirlari().size(), std::size(modlar) * 9);
  beklenmeyenSatirYok(k);
}

// The library never reports the end (or only with a null record). The client goes away
// after a second, which ends the request's context like a deadline does: the bridge gives
// up on the task after its grace and serves the next request, which waited behind it.
TEST_F(Ariza, BitisHicBildirilmez) {
  const fs::path ayar = calismaKlasoru() / "ayar.txt";
  std::ofstream(ayar).flush();
  TeraziSim terazi;
  Kopru k(Ortam{{"SDLSYNC_SIM_AYAR", programYolu(ayar)}});
  int plu = 0;
  for (const char* mod : {"hic", "bos"}) {
    SCOPED_TRACE(mod);
    std::ofstream(ayar, std::ios::trunc) << "SDLSYNC_SIM_GERI_CAGIRMA=" << mod << "\n";
    {
      const std::size_t once = terazi.kayitSatirlari().size();
      HamBaglanti giden(k.port());
      ASSERT_TRUE(giden.gonder(istekMetni("POST", "/v1/terazi/urunler", gonderGovdesi(terazi, std::to_string(++plu)))));
      ASSERT_TRUE(bekleKadar([&] { return terazi.kayitSatirlari().size() == once + 1; }, 10s));
      std::this_thread::sleep_for(500ms);
    }  // the client hangs up
    std::ofstream(ayar, std::ios::trunc).flush();
    const auto bas = Saat::now();
    auto y = k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(terazi, std::to_string(++plu)));
    const auto gecen = Saat::now() - bas;
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_EQ(y->govde, sonucGovdesi(1));
    // It waited for the abandoned task's grace, and no longer than that.
    EXPECT_GE(gecen, 3s);
    EXPECT_LT(gecen, 15s);
  }
  hepsiDogru(k, terazi, "77");
  beklenmeyenSatirYok(k);
}

// The library holds a task's file open past the grace, as one still at work on an
// abandoned task may. Under Windows the file cannot be removed when the operation returns;
// it is removed when the task's late completion arrives, and the answers are unchanged.
TEST_F(Ariza, DosyaLutuftanSonraAcikKalir) {
  const fs::path ayar = calismaKlasoru() / "ayar.txt";
  std::ofstream(ayar) << "SDLSYNC_SIM_DOSYA_TUT_MS=9000\n";
  TeraziSim terazi;
  Kopru k(Ortam{{"SDLSYNC_SIM_AYAR", programYolu(ayar)}});
  {
    const std::size_t once = terazi.kayitSatirlari().size();
    HamBaglanti giden(k.port());
    ASSERT_TRUE(giden.gonder(istekMetni("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(terazi) + "}")));
    ASSERT_TRUE(bekleKadar([&] { return terazi.kayitSatirlari().size() == once + 1; }, 10s));
    std::this_thread::sleep_for(500ms);
  }  // the client hangs up: canceled, then the 5-second grace, then abandoned
  std::ofstream(ayar, std::ios::trunc).flush();
  // Queued behind the abandoned task, answered after its grace.
  auto y = k.istek("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(terazi) + "}");
  ASSERT_TRUE(y) << k.log();
  EXPECT_EQ(y->durum, 200) << y->govde;
  if (wineAltinda()) {
    // Windows does not remove a file that another holds open without sharing its deletion.
    EXPECT_EQ(geciciDosyalar().size(), 1u);
  }
  // The late completion (9 s after the task began) lets it go.
  EXPECT_TRUE(bekleKadar([] { return geciciDosyalar().empty(); }, 20s)) << k.log();
  hepsiDogru(k, terazi, "78");
  beklenmeyenSatirYok(k);
}

// A scale that answers only after the 60-second deadline: the request ends with the
// deadline's error, and a request that queued behind it gets its remaining time and the
// normal answer.
TEST_F(Ariza, GeciYanitlayanTerazi) {
  if (wineAltinda()) GTEST_SKIP() << "runs in real time once, natively";
  TeraziSim yavas({"--gecikme-ms", "65000"});
  TeraziSim normal;
  Kopru k;
  const auto bas = Saat::now();
  auto gec = std::async(std::launch::async, [&] { return k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(yavas, "1")); });
  ASSERT_TRUE(bekleKadar([&] { return !yavas.kayitSatirlari().empty(); }, 10s));
  std::this_thread::sleep_for(5s);
  auto sirada = std::async(std::launch::async, [&] { return k.istek("GET", bilgiHedefi(normal)); });

  auto y = gec.get();
  const auto gecen = Saat::now() - bas;
  ASSERT_TRUE(y) << k.log();
  EXPECT_EQ(y->durum, 503);
  EXPECT_EQ(y->govde, hataGovdesi("servis hazır değil: context deadline exceeded"));
  EXPECT_GE(gecen, 60s);
  EXPECT_LT(gecen, 66s);

  y = sirada.get();
  ASSERT_TRUE(y) << k.log();
  EXPECT_EQ(y->durum, 200) << y->govde;
  EXPECT_NE(y->govde.find("\"ozet\":\"TERAZI-SIM | 1.0\""), std::string::npos) << y->govde;

  hepsiDogru(k, normal, "2");
  beklenmeyenSatirYok(k);
}

}  // namespace
}  // namespace varnik::test
