// The store under the faults a shop PC meets: a store held by another bridge, a folder
// that is not there yet, a body damaged on disk, a log lost in a power cut, a store of
// the last version, and the room a delivered body leaves. The faults that need a process
// of their own (a kill, a disk of the test's own) are in depo_ariza_posix_test.cpp.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "internal/teslim/depo.hpp"
#include "internal/teslim/depo_sql.hpp"
#include "internal/teslim/is_numarasi.hpp"
#include "internal/teslim/vt.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/teslim/depo_ariza.hpp"

namespace varnik::teslim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using model::TeslimDurumu;
using sdl::test::GeciciKlasor;

using test::gonderim;
using test::kT0;
using DepoArizaTest = test::DepoKlasoru;

std::uintmax_t boyu(const fs::path& p) {
  std::error_code ec;
  const auto b = fs::file_size(p, ec);
  return ec ? 0 : b;
}

// A store held by another program is refused while it is held, and taken up at the next
// request once the other has let it go, without a restart.
TEST_F(DepoArizaTest, BaskaKopruBirakincaSonrakiIstekteAlinir) {
  auto ilk = std::make_unique<TeslimDeposu>(ayarlar());
  auto k = ilk->kabulEt(gonderim("{}"), kT0);
  ASSERT_TRUE(k) << k.error().metin();

  TeslimDeposu ikinci(ayarlar());
  auto ac = ikinci.baslangictaAc(kT0);
  ASSERT_FALSE(ac);
  EXPECT_NE(ac.error().metin().find("database is locked"), std::string::npos) << ac.error().metin();
  EXPECT_TRUE(ikinci.acikMi()) << "a store is there, only not usable";
  const model::TeslimOzeti tutuluyken = ikinci.ozet();
  EXPECT_FALSE(tutuluyken.bekleyen) << "what waits in a store that cannot be read is not known";
  EXPECT_EQ(tutuluyken.depoHatasi, ac.error().metin());
  auto red = ikinci.kabulEt(gonderim("{}"), kT0);
  ASSERT_FALSE(red);

  ilk.reset();  // the other bridge stops
  auto sonra = ikinci.kabulEt(gonderim("{}"), kT0 + 1s);
  ASSERT_TRUE(sonra) << sonra.error().metin();
  EXPECT_GT(*isNoCoz(sonra->isNo), *isNoCoz(k->isNo));
  const model::TeslimOzeti alininca = ikinci.ozet();
  EXPECT_EQ(alininca.bekleyen, 2);
  EXPECT_FALSE(alininca.depoHatasi);
  auto liste = ikinci.listele(model::IsFiltresi{});
  ASSERT_TRUE(liste);
  EXPECT_EQ(liste->size(), 2u) << "the other bridge's job is there too";
}

// Without any request: the store is tried again on its own, within its interval.
TEST_F(DepoArizaTest, IstekGelmedenDeAraliklaYenidenDenenir) {
  auto ilk = std::make_unique<TeslimDeposu>(ayarlar());
  ASSERT_TRUE(ilk->kabulEt(gonderim("{}"), kT0));
  DepoAyarlari a = ayarlar();
  a.yenidenDeneme = 50ms;
  TeslimDeposu ikinci(a);
  ASSERT_FALSE(ikinci.baslangictaAc(kT0));
  ilk.reset();
  const auto son = std::chrono::steady_clock::now() + 10s;
  while (ikinci.ozet().depoHatasi && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(ikinci.ozet().depoHatasi);
  EXPECT_EQ(ikinci.ozet().bekleyen, 1);
  auto bas = ikinci.siradakiler();
  ASSERT_TRUE(bas);
  EXPECT_EQ(bas->size(), 1u) << "the worker finds the job without a request having come";
}

// A damaged file is never taken up again in the run, however often it is asked for.
TEST_F(DepoArizaTest, BozukDosyaYenidenDenenmez) {
  const std::string bozuk(8192, 'x');
  GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), bozuk);
  DepoAyarlari a = ayarlar();
  a.yenidenDeneme = 20ms;
  TeslimDeposu depo(a);
  auto ac = depo.baslangictaAc(kT0);
  ASSERT_FALSE(ac);
  std::this_thread::sleep_for(100ms);
  for (int i = 0; i < 3; ++i) {
    auto k = depo.kabulEt(gonderim("{}"), kT0);
    ASSERT_FALSE(k);
    EXPECT_EQ(k.error().metin(), ac.error().metin());
  }
  EXPECT_EQ(GeciciKlasor::oku(klasor_.yol(kDepoDosyasi)), bozuk);
  EXPECT_FALSE(fs::exists(fs::path(yol()).replace_extension(kNumaraUzantisi))) << "nothing made beside it";
}

// A file damaged inside its pages is refused with SQLite's detail, in one line.
TEST_F(DepoArizaTest, SayfalariBozukDosyaTekSatirdaNedeniyleReddedilir) {
  {
    TeslimDeposu depo(ayarlar());
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(depo.kabulEt(gonderim(std::string(500, 'a')), kT0));
  }
  std::string icerik = GeciciKlasor::oku(klasor_.yol(kDepoDosyasi));
  ASSERT_GT(icerik.size(), 4u * 4096);
  // The third page's cells, its header left as it was.
  for (std::size_t i = 2 * 4096 + 64; i < 3 * 4096; ++i) icerik[i] = '\x7f';
  GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), icerik);
  TeslimDeposu depo(ayarlar());
  auto ac = depo.baslangictaAc(kT0);
  ASSERT_FALSE(ac);
  EXPECT_EQ(ac.error().metin().find('\n'), std::string::npos) << ac.error().metin();
  EXPECT_GT(ac.error().metin().size(), std::string("teslim deposu: ").size() + 10) << "with its detail";
  EXPECT_EQ(GeciciKlasor::oku(klasor_.yol(kDepoDosyasi)), icerik) << "left as it was";
  EXPECT_FALSE(depo.ozet().bekleyen);
}

// A folder that is not there yet is made, with its parents, at the first job.
TEST_F(DepoArizaTest, OlmayanKlasorUstleriyleYapilir) {
  const fs::path derin = klasor() / "a" / "b" / "veri";
  TeslimDeposu depo(ayarlar(derin / kDepoDosyasi));
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  EXPECT_FALSE(fs::exists(klasor() / "a")) << "nothing before the first job";
  EXPECT_EQ(depo.ozet().bekleyen, 0) << "no store yet: nothing waits, and that is known";
  auto k = depo.kabulEt(gonderim("{}"), kT0);
  ASSERT_TRUE(k) << k.error().metin();
  EXPECT_TRUE(fs::exists(derin / kDepoDosyasi));
}

// One digit of a price changed inside the file: the job fails with its reason, and the
// scale's next job is the one handed out.
TEST_F(DepoArizaTest, BozukGovdeTeslimEdilmezSonrakiIsGecer) {
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","fiyat":111.11}]})";
  std::int64_t bozulan = 0, sonraki = 0;
  {
    TeslimDeposu depo(ayarlar());
    bozulan = *isNoCoz(depo.kabulEt(gonderim(govde), kT0)->isNo);
    sonraki = *isNoCoz(depo.kabulEt(gonderim(R"({"ip":"127.0.0.1","urunler":[{"pluNo":"2"}]})"), kT0)->isNo);
  }
  // Closed: the log is in the file. The price's first digit, in place.
  std::string icerik = GeciciKlasor::oku(klasor_.yol(kDepoDosyasi));
  const auto yer = icerik.find("111.11");
  ASSERT_NE(yer, std::string::npos);
  icerik[yer] = '9';
  GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), icerik);

  TeslimDeposu depo(ayarlar());
  ASSERT_TRUE(depo.baslangictaAc(kT0 + 1s)) << "the file itself is sound";
  auto bas = depo.siradakiler();
  ASSERT_TRUE(bas);
  ASSERT_EQ(bas->size(), 1u);
  ASSERT_EQ(bas->front().no, bozulan);
  auto b = depo.baslat(bozulan, kT0 + 2s);
  ASSERT_TRUE(b) << b.error().metin();
  EXPECT_FALSE(*b) << "the damaged body is never handed out";
  auto is = depo.getir(bozulan);
  ASSERT_TRUE(is && *is);
  EXPECT_EQ((*is)->durum, TeslimDurumu::Basarisiz);
  ASSERT_TRUE((*is)->sonuc);
  EXPECT_EQ((*is)->sonuc->hataMesaji, "teslim deposunda bozuk gövde");
  EXPECT_EQ(depo.ozet().basarisiz, 1);

  bas = depo.siradakiler();
  ASSERT_TRUE(bas);
  ASSERT_EQ(bas->size(), 1u);
  EXPECT_EQ(bas->front().no, sonraki);
  auto s = depo.baslat(sonraki, kT0 + 3s);
  ASSERT_TRUE(s && *s);
  EXPECT_EQ((*s)->govde, R"({"ip":"127.0.0.1","urunler":[{"pluNo":"2"}]})");
}

// The log lost in a power cut takes the jobs committed only there with it, but never
// their numbers: the next job gets a number none of them had.
TEST_F(DepoArizaTest, KayipGunluktenSonraNumaraTekrarlanmaz) {
  const fs::path kopya = klasor() / "kopya";
  fs::create_directories(kopya);
  std::int64_t enBuyuk = 0;
  {
    TeslimDeposu depo(ayarlar());
    for (int i = 0; i < 5; ++i) {
      auto k = depo.kabulEt(gonderim("{}"), kT0);
      ASSERT_TRUE(k);
      enBuyuk = *isNoCoz(k->isNo);
      // The file as a power cut would leave it with its log gone: what was checkpointed.
      if (i == 1) {
        fs::copy_file(yol(), kopya / kDepoDosyasi);
        fs::copy_file(fs::path(yol()).replace_extension(kNumaraUzantisi),
                      fs::path(kopya / kDepoDosyasi).replace_extension(kNumaraUzantisi));
      }
    }
  }
  TeslimDeposu depo(ayarlar(kopya / kDepoDosyasi));
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  auto yeni = depo.kabulEt(gonderim("{}"), kT0 + 1s);
  ASSERT_TRUE(yeni) << yeni.error().metin();
  EXPECT_GT(*isNoCoz(yeni->isNo), enBuyuk);
}

// A store of the last version is converted once: its jobs stay, its free pages are given
// back from then on, and its lists have their indexes.
TEST_F(DepoArizaTest, EskiSurumDepoBirKezCevrilir) {
  {
    auto vt = Vt::ac(yol(), true);
    ASSERT_TRUE(vt);
    ASSERT_TRUE(vt->yurut("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE(vt->yurut(std::string(sql::kTablolar).c_str()));
    ASSERT_TRUE(vt->yurut(
        "INSERT INTO isler(no, islem, ip, port, urunSayisi, govdeBoyu, govdeOzeti, durum, kabul, omurSonu, "
        "sonrakiDeneme) VALUES (7, 1, '127.0.0.1', 4001, NULL, 2, 645223143103797797, 0, 1800000000000, "
        "1800259200000, 1800000000000); INSERT INTO govdeler VALUES (7, CAST('{}' AS BLOB)); "
        "PRAGMA user_version = 1;"));
  }
  auto surum = [&](const char* pragma) {
    auto vt = Vt::ac(yol(), false);
    auto s = vt->hazirla(pragma);
    EXPECT_TRUE(s->adim().value_or(false));
    return s->tamsayi(0);
  };
  {
    TeslimDeposu depo(ayarlar());
    ASSERT_TRUE(depo.baslangictaAc(kT0));
    EXPECT_EQ(depo.ozet().bekleyen, 1);
    auto b = depo.baslat(7, kT0);
    ASSERT_TRUE(b && *b) << "the job and its body came through";
    EXPECT_EQ((*b)->govde, "{}");
    auto yeni = depo.kabulEt(gonderim("{}"), kT0);
    ASSERT_TRUE(yeni);
    EXPECT_GT(*isNoCoz(yeni->isNo), 7);
  }
  EXPECT_EQ(surum("PRAGMA user_version"), sql::kSemaSurumu);
  EXPECT_EQ(surum("PRAGMA auto_vacuum"), 2) << "incremental";
  {
    TeslimDeposu depo(ayarlar());
    ASSERT_TRUE(depo.baslangictaAc(kT0)) << "a converted store opens as any other";
  }
}

// A large body's room is given back once its job has ended: the files shrink again.
TEST_F(DepoArizaTest, TeslimEdilenBuyukGovdeninYeriGeriVerilir) {
  const std::string buyuk(8u << 20, ' ');
  TeslimDeposu depo(ayarlar());
  const fs::path wal = fs::path(yol()).concat("-wal");
  for (int i = 0; i < 3; ++i) {
    auto k = depo.kabulEt(gonderim(buyuk), kT0);
    ASSERT_TRUE(k);
    const auto no = *isNoCoz(k->isNo);
    // The log is folded in after the answer, on the store's thread: the next request
    // there comes after it.
    ASSERT_TRUE(depo.getir(no));
    EXPECT_LT(boyu(wal), 1u << 20) << "the log is folded in after a large body";
    ASSERT_TRUE(depo.baslat(no, kT0));
    ASSERT_TRUE(depo.tamamla(no, kT0, model::TeslimSonucu{200, "", 1}));
    ASSERT_TRUE(depo.getir(no));
    EXPECT_LT(boyu(yol()) + boyu(wal), 2u << 20) << "after body " << i;
  }
}

}  // namespace
}  // namespace varnik::teslim
