// Load through real files: the probe is copied into a fresh folder beside whatever
// SDLSYNC.dll each case needs, run as its own process (one binding per process), and
// its report is read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sdl/test_destek.hpp"

namespace varnik::sdl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string utf8(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

class YukleDeneme : public ::testing::Test {
 protected:
  void SetUp() override { hazirla(); }
  void TearDown() override { kaldir(); }

  // A fresh folder holding only the probe; a table of cases starts each one this way.
  void hazirla() {
    kaldir();
    // A folder name outside ASCII: the path must survive the way to the loader and
    // back into the message.
    fs::path ad(u8"varnik-yükle-");
    ad += std::to_string(std::random_device{}());
    klasor_ = fs::temp_directory_path() / ad;
    fs::create_directories(klasor_);
    klasor_ = fs::canonical(klasor_);
    fs::copy_file(calisanKlasor() / YUKLE_DENE_ADI, klasor_ / YUKLE_DENE_ADI);
  }
  void kaldir() {
    std::error_code e;
    if (!klasor_.empty()) fs::remove_all(klasor_, e);
  }

  void sahteKoy(const std::string& sahte, const std::string& ad = "SDLSYNC.dll") {
    fs::copy_file(calisanKlasor() / ("sahte_sdl_" + sahte + ".dll"), klasor_ / ad);
  }

  // The probe's lines (without CR, which the Windows runtime adds).
  std::vector<std::string> calistir(const std::vector<std::string>& argumanlar = {}) {
    const fs::path cikti = klasor_ / "cikti.txt";
    const int durum = test::calistir(klasor_ / YUKLE_DENE_ADI, argumanlar, klasor_, cikti);
    std::ifstream f(cikti, std::ios::binary);
    std::vector<std::string> satirlar;
    for (std::string s; std::getline(f, s);) {
      if (!s.empty() && s.back() == '\r') s.pop_back();
      satirlar.push_back(s);
    }
    EXPECT_EQ(durum, 0) << ::testing::PrintToString(satirlar);
    return satirlar;
  }

  std::string kutuphaneYolu() const { return utf8(klasor_ / "SDLSYNC.dll"); }

  fs::path klasor_;
};

TEST_F(YukleDeneme, DosyaYoksaTamYoluAdlandirirVeIkinciYuklemeAyniHatayiVerir) {
  const std::string hata = "SDLSYNC.dll bulunamadı (" + kutuphaneYolu() + "); exe ile aynı klasörde olmalı";
  const auto satirlar = calistir();
  EXPECT_THAT(satirlar, Contains("yukle1: " + hata));
  EXPECT_THAT(satirlar, Contains("yukle2: " + hata));
  // Nothing after the examination has run: no callback entry either.
  EXPECT_THAT(satirlar, Contains("geri: yok"));
  // An export called anyway makes no call into nowhere.
  EXPECT_THAT(satirlar, Contains("bagsiz: 0 hata"));
}

TEST_F(YukleDeneme, SonradanKonanDosyaAyniSurecteYuklenmez) {
  sahteKoy("tam", "hazir.dll");
  const std::string hata = "SDLSYNC.dll bulunamadı (" + kutuphaneYolu() + "); exe ile aynı klasörde olmalı";
  const auto satirlar = calistir({"yerlestir"});
  EXPECT_THAT(satirlar, Contains("yerlestir: tamam"));
  EXPECT_THAT(satirlar, Contains("yukle1: " + hata));
  EXPECT_THAT(satirlar, Contains("yukle2: " + hata));
  // The file that is now in place is fine: a new process binds it.
  EXPECT_THAT(calistir(), Contains("yukle1: tamam"));
}

TEST_F(YukleDeneme, KutuphaneOlmayanDosyaYuklenemediHatasiVerir) {
  std::ofstream(klasor_ / "SDLSYNC.dll", std::ios::binary) << "bu bir kütüphane değil\n";
  const std::string onEk = "SDLSYNC.dll yüklenemedi: Failed to load " + kutuphaneYolu() + ": ";
  const auto satirlar = calistir();
  ASSERT_GE(satirlar.size(), 3u);
  EXPECT_THAT(satirlar[0], StartsWith("yukle1: " + onEk));
  EXPECT_GT(satirlar[0].size(), std::string("yukle1: " + onEk).size()) << "the system's reason is missing";
  EXPECT_EQ(satirlar[1], "yukle2: " + satirlar[0].substr(8));
  // The entry is made before the load is tried.
  EXPECT_THAT(satirlar, Contains("geri: var"));
}

TEST_F(YukleDeneme, EksikDisaAktarimIlkEksigiAdlandirir) {
  struct Durum {
    std::string sahte, eksik, sonrakiEksik;
  } durumlar[] = {
      {"packerr_yok", "MDSDataPack_GetLastError", ""},
      {"stop_task_yok", "SDL_Agent_Stop", "Create_SDLTask"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.sahte);
    hazirla();
    sahteKoy(d.sahte);
    const std::string onEk = "Failed to find " + d.eksik + " procedure in " + kutuphaneYolu() + ": ";
    const auto satirlar = calistir();
    ASSERT_GE(satirlar.size(), 2u);
    EXPECT_THAT(satirlar[0], StartsWith("yukle1: " + onEk));
    EXPECT_GT(satirlar[0].size(), std::string("yukle1: " + onEk).size()) << "the system's reason is missing";
    EXPECT_THAT(satirlar[0], Not(HasSubstr("yüklenemedi")));
    if (!d.sonrakiEksik.empty()) {
      EXPECT_THAT(satirlar[0], Not(HasSubstr(d.sonrakiEksik)));
    }
    EXPECT_EQ(satirlar[1], "yukle2: " + satirlar[0].substr(8));
  }
}

// Every export, many times over with changing words, through both calling conventions;
// then a task whose callback the library makes at once, stdcall with five words.
TEST_F(YukleDeneme, IkiCagirmaKuraliylaDaKelimelerVeYiginDogruKalir) {
  for (const std::string sahte : {"tam", "cdecl"}) {
    SCOPED_TRACE(sahte);
    hazirla();
    sahteKoy(sahte);
    const auto satirlar = calistir({"cagir"});
    EXPECT_THAT(satirlar, Contains("yukle1: tamam"));
    EXPECT_THAT(satirlar, Contains("yukle2: tamam"));
    EXPECT_THAT(satirlar, Contains("geri: var"));
    EXPECT_THAT(satirlar, Contains("cagri: tamam 34000"));
    // connection id, state, TaskError and SysErrorCode from the record, fourth and fifth word
    EXPECT_THAT(satirlar, Contains("onTask 4242 6 61 8080 0 1"));
    EXPECT_THAT(satirlar, Contains(StartsWith("task: döndü")));
  }
}

}  // namespace
}  // namespace varnik::sdl::test
