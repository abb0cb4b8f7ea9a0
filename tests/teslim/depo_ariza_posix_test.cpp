// The store's faults that need a process of their own, natively: a kill while accepts
// are in flight, and a small tmpfs in the mount namespace of a child process for a disk
// that is full or read-only.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/teslim/depo.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/teslim/depo_ariza.hpp"

namespace varnik::teslim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::gonderim;
using test::kT0;
using DepoSurecArizaTest = test::DepoKlasoru;

// Accepts from many threads at once: each is answered only once its commit is done. The
// program is killed while accepts are still coming; every number answered is in the file.
TEST_F(DepoSurecArizaTest, AyniAndakiKabullerYanitlanmadanOnceYazilir) {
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
TEST_F(DepoSurecArizaTest, DolanDiskYerAcilincaSonrakiIstekteKullanilir) {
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
TEST_F(DepoSurecArizaTest, SaltOkunurDiskYazilabilirOluncaKullanilir) {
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
TEST_F(DepoSurecArizaTest, SaltOkunurKlasorNedeniniSoyler) {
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
