// The store under the faults a shop PC meets: a store held by another bridge, on a
// read-only or full disk, a folder that is not there yet, a body damaged on disk, a log
// lost in a power cut, a store of the last version, and the room a delivered body leaves.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/teslim/depo.hpp"
#include "internal/teslim/depo_sql.hpp"
#include "internal/teslim/is_numarasi.hpp"
#include "internal/teslim/vt.hpp"
#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using model::TeslimDurumu;
using sdl::test::GeciciKlasor;

const model::Zaman kT0 = model::Zaman(std::chrono::seconds(1'800'000'000));

model::TeslimIstegi gonderim(std::string_view govde, std::string ip = "127.0.0.1", int port = 4001) {
  return model::TeslimIstegi{model::TeslimIslemi::UrunGonder, std::move(ip), port, govde, 1, std::nullopt};
}

std::uintmax_t boyu(const fs::path& p) {
  std::error_code ec;
  const auto b = fs::file_size(p, ec);
  return ec ? 0 : b;
}

class DepoArizaTest : public testing::Test {
 protected:
  DepoAyarlari ayarlar(fs::path yol = {}) const {
    DepoAyarlari a;
    a.yol = yol.empty() ? this->yol() : yol;
    return a;
  }
  fs::path klasor() const { return GeciciKlasor::fsYolu(klasor_.yol("")); }
  fs::path yol() const { return GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi)); }
  GeciciKlasor klasor_;
};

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

// Accepts from many threads at once: each is answered only once its commit is done. The
// program is killed while accepts are still coming; every number answered is in the file.
TEST_F(DepoArizaTest, AyniAndakiKabullerYanitlanmadanOnceYazilir) {
  constexpr int kIplik = 16;
  constexpr int kHerBiri = 40;
  int boru[2];
  ASSERT_EQ(pipe(boru), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(boru[0]);
    auto* depo = new TeslimDeposu(ayarlar());  // never destroyed: the process is killed
    std::atomic<int> yanit{0};
    std::mutex yazma;
    std::vector<std::thread> iplikler;
    for (int i = 0; i < kIplik; ++i) {
      iplikler.emplace_back([&, i] {
        for (int j = 0; j < kHerBiri; ++j) {
          auto govde = std::make_shared<const std::string>(std::string(100 + (i * 7 + j) % 900, 'a'));
          depo->kabulEtSonra(gonderim(*govde, "127.0.0." + std::to_string(1 + i % 4)), govde, kT0,
                             [&](Sonuclu<model::TeslimKabulu> k) {
                               if (!k) _exit(3);
                               std::lock_guard kilit(yazma);
                               const std::string satir = k->isNo + "\n";
                               (void)!write(boru[1], satir.data(), satir.size());
                               // Killed half way, accepts still in flight.
                               if (++yanit == kIplik * kHerBiri / 2) _exit(0);
                             });
        }
      });
    }
    for (auto& t : iplikler) t.join();
    for (;;) std::this_thread::sleep_for(1s);
  }
  close(boru[1]);
  std::string metin;
  char tampon[4096];
  for (ssize_t n; (n = read(boru[0], tampon, sizeof tampon)) > 0;) metin.append(tampon, static_cast<std::size_t>(n));
  close(boru[0]);
  int durum = 0;
  waitpid(pid, &durum, 0);
  ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0) << durum;

  std::set<std::string> yanitlanan;
  for (std::size_t bas = 0, son; (son = metin.find('\n', bas)) != std::string::npos; bas = son + 1) {
    EXPECT_TRUE(yanitlanan.insert(metin.substr(bas, son - bas)).second) << "a number given twice";
  }
  EXPECT_GE(yanitlanan.size(), static_cast<std::size_t>(kIplik * kHerBiri / 2));
  TeslimDeposu depo(ayarlar());
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  for (const auto& no : yanitlanan) {
    auto is = depo.getir(*isNoCoz(no));
    ASSERT_TRUE(is);
    EXPECT_TRUE(*is) << no << " was answered but is not in the file";
  }
}

// --- a disk of the test's own: a small tmpfs in a mount namespace of a child process ---

// Runs `senaryo` in a child with a tmpfs of `secenek` on `klasor`; its text comes back
// ("" when all held). Nothing when no tmpfs can be mounted here.
std::optional<std::string> kendiDiskinde(const fs::path& klasor, const char* secenek,
                                         const std::function<std::string()>& senaryo) {
  int boru[2];
  if (pipe(boru) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(boru[0]);
    std::string sonuc;
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", klasor.c_str(), "tmpfs", 0, secenek) != 0) {
      _exit(97);
    }
    sonuc = senaryo();
    (void)!write(boru[1], sonuc.data(), sonuc.size());
    _exit(0);
  }
  close(boru[1]);
  std::string metin;
  char tampon[4096];
  for (ssize_t n; (n = read(boru[0], tampon, sizeof tampon)) > 0;) metin.append(tampon, static_cast<std::size_t>(n));
  close(boru[0]);
  int durum = 0;
  waitpid(pid, &durum, 0);
  if (WIFEXITED(durum) && WEXITSTATUS(durum) == 97) return std::nullopt;
  if (!WIFEXITED(durum) || WEXITSTATUS(durum) != 0) return "the child ended with " + std::to_string(durum);
  return metin;
}

#define DENETLE(kosul, mesaj)                                           \
  do {                                                                  \
    if (!(kosul)) return std::string(#kosul) + ": " + std::string(mesaj); \
  } while (0)

// A disk that fills up at the first job, and has room again later: the store is taken up
// at the next request, without a restart.
TEST_F(DepoArizaTest, DolanDiskYerAcilincaSonrakiIstekteKullanilir) {
  const fs::path disk = klasor() / "disk";
  fs::create_directories(disk);
  auto sonuc = kendiDiskinde(disk, "size=256k", [&]() -> std::string {
    {
      std::ofstream dolgu(disk / "dolgu", std::ios::binary);
      const std::string parca(4096, 'x');
      while (dolgu.write(parca.data(), parca.size())) {
      }
    }
    TeslimDeposu depo(ayarlar(disk / kDepoDosyasi));
    auto red = depo.kabulEt(gonderim("{}"), kT0);
    DENETLE(!red, "");
    const std::string neden = red.error().metin();
    DENETLE(neden.find("disk is full") != std::string::npos || neden.find("No space left") != std::string::npos,
            neden);
    fs::remove(disk / "dolgu");
    auto k = depo.kabulEt(gonderim("{}"), kT0 + 1s);
    DENETLE(k.has_value(), k.error().metin());
    DENETLE(depo.ozet().bekleyen == 1, "");
    DENETLE(!depo.ozet().depoHatasi, *depo.ozet().depoHatasi);
    return {};
  });
  if (!sonuc) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(*sonuc, "");
}

// A store on a disk that is read-only at start is refused with that reason, its waiting
// jobs unknown; once the disk is writable again the next request takes it up.
TEST_F(DepoArizaTest, SaltOkunurDiskYazilabilirOluncaKullanilir) {
  const fs::path disk = klasor() / "disk";
  fs::create_directories(disk);
  auto sonuc = kendiDiskinde(disk, "size=1m", [&]() -> std::string {
    {
      TeslimDeposu depo(ayarlar(disk / kDepoDosyasi));
      auto k = depo.kabulEt(gonderim("{}"), kT0);
      DENETLE(k.has_value(), k.error().metin());
    }
    if (mount("tmpfs", disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m") != 0) return "remount ro";
    TeslimDeposu depo(ayarlar(disk / kDepoDosyasi));
    auto ac = depo.baslangictaAc(kT0);
    DENETLE(!ac, "");
    // The real cause, not the log SQLite then looked for.
    DENETLE(ac.error().metin().find("Read-only file system") != std::string::npos, ac.error().metin());
    DENETLE(ac.error().metin().find("No such file") == std::string::npos, ac.error().metin());
    DENETLE(!depo.ozet().bekleyen, "unknown while it cannot be read");
    if (mount("tmpfs", disk.c_str(), nullptr, MS_REMOUNT, "size=1m") != 0) return "remount rw";
    auto k = depo.kabulEt(gonderim("{}"), kT0 + 1s);
    DENETLE(k.has_value(), k.error().metin());
    DENETLE(depo.ozet().bekleyen == 2, "");
    return {};
  });
  if (!sonuc) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(*sonuc, "");
}

// A folder the program may not write names that as the reason.
TEST_F(DepoArizaTest, SaltOkunurKlasorNedeniniSoyler) {
  const fs::path disk = klasor() / "disk";
  fs::create_directories(disk);
  auto sonuc = kendiDiskinde(disk, "ro,size=256k", [&]() -> std::string {
    TeslimDeposu depo(ayarlar(disk / "veri" / kDepoDosyasi));
    auto red = depo.kabulEt(gonderim("{}"), kT0);
    DENETLE(!red, "");
    return red.error().metin();
  });
  if (!sonuc) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_NE(sonuc->find("Read-only file system"), std::string::npos) << *sonuc;
  EXPECT_EQ(sonuc->find("No such file"), std::string::npos) << *sonuc;
}

}  // namespace
}  // namespace varnik::teslim
