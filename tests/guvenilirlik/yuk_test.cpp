// Load: 200 scale requests at once, three rounds, with the program's memory before and
// after; and an interrupt while 50 requests are in flight.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "tests/guvenilirlik/destek.hpp"

namespace varnik::test {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

long long ms(Saat::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

struct Yuk : ::testing::Test {
  void TearDown() override { EXPECT_EQ(geciciDosyalar(), std::vector<std::string>{}); }
};

// The most threads the process had while a burst was answered, sampled every 50 ms from
// construction to bitir(). An assertion that leaves the test early still stops the
// sampling, so the test ends instead of waiting on it.
class IplikOlcer {
 public:
  explicit IplikOlcer(pid_t pid)
      : olcum_(std::async(std::launch::async, [this, pid] {
          long enCok = 0;
          while (!bitti_) {
            enCok = std::max(enCok, iplikSayisi(pid).value_or(0));
            std::this_thread::sleep_for(50ms);
          }
          return enCok;
        })) {}
  IplikOlcer(const IplikOlcer&) = delete;
  IplikOlcer& operator=(const IplikOlcer&) = delete;
  ~IplikOlcer() {
    if (olcum_.valid()) bitir();
  }

  long bitir() {
    bitti_ = true;
    return olcum_.get();
  }

 private:
  std::atomic<bool> bitti_{false};  // before olcum_: the sampler reads it from its start
  std::future<long> olcum_;
};

// Request i of a round: mostly sends (each with a PLU number of its own), some information
// queries and clears. The key names what the scale logs for it.
struct Istek {
  std::string yontem, hedef, govde, anahtar, beklenenGovde;
};

Istek istekYap(const TeraziSim& t, int tur, int i) {
  const std::string plu = std::to_string(tur * 1000 + i);
  switch (i % 8) {
    case 3:
      return {"GET", bilgiHedefi(t), "", "61", ""};
    case 6:
      return {"DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(t) + "}", "92", sonucGovdesi(0)};
    default:
      return {"POST", "/v1/terazi/urunler",
              "{" + adresAlanlari(t) + ",\"urunler\":[{\"pluNo\":\"" + plu + "\",\"ad\":\"Ürün " + plu +
                  "\",\"fiyat\":" + std::to_string(i) + ".5},{\"pluNo\":\"" + plu + "b\"}]}",
              "2:" + plu, sonucGovdesi(2)};
  }
}

std::string kayitAnahtari(const std::string& satir) {
  rapidjson::Document d;
  d.Parse(satir.c_str());
  if (!d.IsObject() || !d.HasMember("gorev")) return "?";
  std::string s = std::to_string(d["gorev"].GetInt());
  if (d.HasMember("urunler")) s += std::string(":") + d["urunler"][0]["2"].GetString();
  return s;
}

TEST_F(Yuk, IkiYuzEsZamanliIstek) {
  if (wineAltinda()) GTEST_SKIP() << "measured natively, where /proc shows the program";
  constexpr int kIstek = 200;
  // Three rounds here; VARNIK_YUK_TUR asks for more, for a longer look at memory.
  const int kTur = std::max(3, std::atoi(std::getenv("VARNIK_YUK_TUR") ? std::getenv("VARNIK_YUK_TUR") : "3"));
  constexpr auto kGecikme = 30ms;
  TeraziSim terazi({"--gecikme-ms", std::to_string(kGecikme.count())});
  // The sanitizer holds freed memory back in its quarantine (256 MiB by default) to catch
  // late uses; that would hide whether the program gives memory back. Without it, freed
  // blocks are reused at once, as they are in the product.
  Kopru k(Ortam{{"ASAN_OPTIONS", "detect_leaks=1:exitcode=86:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}});
  const pid_t pid = k.surec().pid();
  // Whatever the first requests set up once (the agent, the log) belongs to idle.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(k.istek("GET", bilgiHedefi(terazi)));
  std::this_thread::sleep_for(1s);
  const long rssBos = rssKiB(pid).value_or(0);
  const std::size_t oncekiKayit = terazi.kayitSatirlari().size();

  std::vector<long> rssTur;
  long iplikEnCok = 0;
  for (int tur = 1; tur <= kTur; ++tur) {
    SCOPED_TRACE("tur " + std::to_string(tur));
    std::vector<Istek> istekler;
    for (int i = 0; i < kIstek; ++i) istekler.push_back(istekYap(terazi, tur, i));
    std::atomic<int> hazir{0};
    std::promise<void> basla;
    std::shared_future<void> isaret = basla.get_future().share();
    std::vector<std::future<std::pair<std::optional<Yanit>, Saat::time_point>>> sonuclar;
    for (const auto& is : istekler) {
      sonuclar.push_back(std::async(std::launch::async, [&, isaret] {
        ++hazir;
        isaret.wait();
        auto y = k.istek(is.yontem, is.hedef, is.govde);
        return std::pair{y, Saat::now()};
      }));
    }
    ASSERT_TRUE(bekleKadar([&] { return hazir == kIstek; }, 20s));
    const auto bas = Saat::now();
    basla.set_value();
    IplikOlcer iplikOlcer(pid);

    std::map<std::string, Saat::time_point> varis;
    int yanitli = 0;
    for (int i = 0; i < kIstek; ++i) {
      auto [y, an] = sonuclar[i].get();
      ASSERT_TRUE(y) << "request " << i << " got no answer\n" << k.log();
      EXPECT_EQ(y->durum, 200) << i << " " << y->govde;
      if (!istekler[i].beklenenGovde.empty()) {
        EXPECT_EQ(y->govde, istekler[i].beklenenGovde) << i;
      }
      varis.emplace(istekler[i].anahtar + "#" + std::to_string(i), an);
      ++yanitli;
    }
    const auto sure = Saat::now() - bas;
    iplikEnCok = std::max(iplikEnCok, iplikOlcer.bitir());
    EXPECT_EQ(yanitli, kIstek);

    // Every request reached the scale once. One at a time: the round lasts at least as long
    // as its tasks one after another.
    auto satirlar = terazi.kayitSatirlari();
    ASSERT_EQ(satirlar.size(), oncekiKayit + static_cast<std::size_t>(tur * kIstek));
    std::vector<std::string> sira;
    for (std::size_t s = satirlar.size() - kIstek; s < satirlar.size(); ++s) sira.push_back(kayitAnahtari(satirlar[s]));
    std::vector<std::string> beklenen;
    for (const auto& is : istekler) beklenen.push_back(is.anahtar);
    auto siraliGorulen = sira;
    std::ranges::sort(siraliGorulen);
    std::ranges::sort(beklenen);
    EXPECT_EQ(siraliGorulen, beklenen);
    EXPECT_GE(sure, kIstek * kGecikme);

    // The answers came back in the order the scale received the tasks: a send's answer
    // arrives before that of the task the scale received after it. Sends carry their own
    // key. The arrival is taken by the client's thread after its read, one of 200 on a
    // loaded machine, so a pair whose answers arrived within one task's time is not
    // told apart; an answer held back behind later tasks still shows.
    std::vector<Saat::time_point> gonderimSirasi;
    for (const auto& a : sira) {
      if (!a.starts_with("2:")) continue;
      for (const auto& [anahtar, an] : varis) {
        if (anahtar.starts_with(a + "#")) gonderimSirasi.push_back(an);
      }
    }
    ASSERT_EQ(gonderimSirasi.size(), static_cast<std::size_t>(kIstek - 2 * (kIstek / 8)));
    int tersSira = 0;
    Saat::duration enBuyukTers{};
    for (std::size_t s = 1; s < gonderimSirasi.size(); ++s) {
      enBuyukTers = std::max(enBuyukTers, gonderimSirasi[s - 1] - gonderimSirasi[s]);
      if (gonderimSirasi[s] + kGecikme < gonderimSirasi[s - 1]) ++tersSira;
    }
    EXPECT_EQ(tersSira, 0) << "largest inversion " << ms(enBuyukTers) << " ms";

    std::this_thread::sleep_for(2s);
    rssTur.push_back(rssKiB(pid).value_or(0));
    std::printf("[ ölçüm ] tur %d: %d/%d yanıt, %lld ms, RSS %ld KiB\n", tur, yanitli, kIstek, ms(sure), rssTur.back());
  }
  std::string turlar;
  for (long r : rssTur) turlar += " " + std::to_string(r);
  std::printf("[ ölçüm ] RSS boşta %ld KiB, turlardan sonra%s KiB; en çok %ld iplik\n", rssBos, turlar.c_str(),
              iplikEnCok);
  // Round one may keep what the allocator holds for 200 threads; later rounds must not
  // add to it, and the whole stays near idle.
  EXPECT_LE(rssTur.back(), rssTur[0] + 8 * 1024) << "memory grows round by round";
  EXPECT_LE(rssTur.back(), rssBos + 32 * 1024) << "memory does not return towards idle";
  ::testing::Test::RecordProperty("rss_bos_kib", std::to_string(rssBos));
  ::testing::Test::RecordProperty("rss_son_kib", std::to_string(rssTur.back()));
}

// The program's own process: natively the one started; under Wine the process of
// varnik.exe below it (the one started is the launcher).
pid_t programSureci(pid_t baslatilan) {
  if (!wineAltinda()) return baslatilan;
  auto ustu = [](pid_t p) -> pid_t {
    std::ifstream f("/proc/" + std::to_string(p) + "/stat");
    std::string satir;
    std::getline(f, satir);
    const auto kapa = satir.rfind(')');
    if (kapa == std::string::npos) return 0;
    std::istringstream kalan(satir.substr(kapa + 2));
    char durum;
    pid_t ppid = 0;
    kalan >> durum >> ppid;
    return ppid;
  };
  for (const auto& g : std::filesystem::directory_iterator("/proc")) {
    const std::string ad = g.path().filename().string();
    if (ad.empty() || !std::isdigit(static_cast<unsigned char>(ad[0]))) continue;
    std::ifstream f(g.path() / "cmdline", std::ios::binary);
    const std::string komut((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (komut.find("varnik.exe") == std::string::npos) continue;
    const pid_t p = std::stoi(ad);
    for (pid_t u = p; u > 1; u = ustu(u)) {
      if (u == baslatilan) return p;
    }
  }
  return baslatilan;
}

// A burst of 1,000 information requests at once against a scale that takes a while per
// task: the requests wait in the program's queue, not each on a thread of its own. Every
// one is answered with the API's JSON (200, or 503 with the deadline's error for any the
// scale could not reach within its 60 seconds), the thread count stays bounded, and the
// program serves normally afterwards. Natively and under Wine, where a thread per
// request used up the 32-bit address space.
TEST_F(Yuk, BinIstekAyniAnda) {
  constexpr int kIstek = 1000;
  TeraziSim terazi({"--gecikme-ms", "10"});
  Kopru k;
  ASSERT_TRUE(k.istek("GET", bilgiHedefi(terazi)));  // the agent, the log: set up once
  const pid_t pid = programSureci(k.surec().pid());
  const long iplikBos = iplikSayisi(pid).value_or(0);

  std::atomic<int> hazir{0};
  std::promise<void> basla;
  std::shared_future<void> isaret = basla.get_future().share();
  std::vector<std::future<std::optional<Yanit>>> sonuclar;
  for (int i = 0; i < kIstek; ++i) {
    sonuclar.push_back(std::async(std::launch::async, [&, isaret] {
      ++hazir;
      isaret.wait();
      return k.istek("GET", bilgiHedefi(terazi));
    }));
  }
  ASSERT_TRUE(bekleKadar([&] { return hazir == kIstek; }, 60s));
  const auto bas = Saat::now();
  basla.set_value();
  IplikOlcer iplikOlcer(pid);
  std::map<std::string, int> durumlar;
  int json = 0;
  for (int i = 0; i < kIstek; ++i) {
    auto y = sonuclar[i].get();
    ASSERT_TRUE(y) << "request " << i << " got no answer\n" << k.log();
    const bool tamam = y->durum == 200;
    const bool sureDoldu =
        y->durum == 503 && y->govde == hataGovdesi("servis hazır değil: context deadline exceeded");
    EXPECT_TRUE(tamam || sureDoldu) << i << ": " << y->durum << " " << y->govde;
    json += y->basliklar["content-type"] == "application/json; charset=utf-8";
    ++durumlar[std::to_string(y->durum)];
  }
  const auto sure = Saat::now() - bas;
  const long iplikEnCok = iplikOlcer.bitir();
  EXPECT_EQ(json, kIstek);
  // Queued work holds no thread: a handful of I/O threads, the work thread, the library's.
  EXPECT_LT(iplikEnCok, iplikBos + 40) << "threads grew with the requests";
  auto y = k.istek("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(terazi) + "}");
  ASSERT_TRUE(y) << k.log();
  EXPECT_EQ(y->durum, 200) << y->govde;
  EXPECT_TRUE(k.surec().calisiyor());
  std::string dagilim;
  for (const auto& [d, n] : durumlar) dagilim += " " + d + "x" + std::to_string(n);
  std::printf("[ ölçüm ] %d istek aynı anda: %lld ms, yanıtlar%s; iplik boşta %ld, en çok %ld\n", kIstek, ms(sure),
              dagilim.c_str(), iplikBos, iplikEnCok);
  ::testing::Test::RecordProperty("iplik_en_cok", std::to_string(iplikEnCok));
}

// An interrupt while 50 requests are in flight: the program ends with status 0, every
// request either has its whole answer or sees its connection closed without a byte, no
// temporary file is left, and once the graceful stop's 5 seconds are over the scale
// receives at most the task of the operation running then: nothing queued begins.
TEST_F(Yuk, YukAltindaDurdurma) {
  constexpr int kIstek = 50;
  TeraziSim terazi({"--gecikme-ms", "300"});
  Kopru k;
  std::vector<Istek> istekler;
  for (int i = 0; i < kIstek; ++i) istekler.push_back(istekYap(terazi, 9, i));
  std::atomic<int> gonderilen{0};
  std::vector<std::future<HamBaglanti::Okunan>> sonuclar;
  for (const auto& is : istekler) {
    sonuclar.push_back(std::async(std::launch::async, [&] {
      HamBaglanti c(k.port());
      if (!c.gonder(istekMetni(is.yontem, is.hedef, is.govde))) return HamBaglanti::Okunan{"gönderilemedi", true};
      ++gonderilen;
      return c.oku(60s);
    }));
  }
  ASSERT_TRUE(bekleKadar([&] { return gonderilen == kIstek && !terazi.kayitSatirlari().empty(); }, 20s));
  std::this_thread::sleep_for(200ms);

  const auto bas = Saat::now();
  k.surec().sinyal(SIGINT);
  if (!wineAltinda()) {
    // New connections are refused at once.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(baglanilabilir(k.port()));
  }
  // Read a little after the program's own 5 seconds end: the signal takes a moment to
  // arrive, and a task that began before the end is no fault.
  std::this_thread::sleep_until(bas + 5s + (wineAltinda() ? 300ms : 100ms));
  const std::size_t sonundaGorev = terazi.kayitSatirlari().size();
  const auto cikis = k.surec().bekle(60s);
  const auto sure = Saat::now() - bas;
  ASSERT_TRUE(cikis) << "the program did not end\n" << k.log();
  EXPECT_EQ(*cikis, 0) << k.log();

  std::map<int, int> durumlar;
  int kapanan = 0;
  int oncekiYanit = 0;
  for (int i = 0; i < kIstek; ++i) {
    SCOPED_TRACE("istek " + std::to_string(i));
    auto o = sonuclar[i].get();
    EXPECT_TRUE(o.kapandi);
    if (o.bayt.empty()) {
      ++kapanan;
      continue;
    }
    auto y = yanitCoz(o.bayt);
    ASSERT_TRUE(y) << "a broken answer: " << o.bayt;
    EXPECT_EQ(o.bayt, "") << "bytes after the answer";
    ++durumlar[y->durum];
    // An answer given before the interrupt reached the program (the scale takes 300 ms
    // a task; under load the signal can take longer than the 200 ms pause) is an
    // ordinary keep-alive answer; every answer after it says the connection closes.
    if (y->basliklar["connection"] != "close") {
      ++oncekiYanit;
      EXPECT_EQ(y->durum, 200) << "only a finished send can be answered before the interrupt";
    }
    if (y->durum == 200) {
      if (!istekler[i].beklenenGovde.empty()) {
        EXPECT_EQ(y->govde, istekler[i].beklenenGovde);
      }
    } else {
      EXPECT_EQ(y->durum, 503) << y->govde;
      EXPECT_TRUE(y->govde.starts_with("{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: ")) << y->govde;
    }
  }
  std::string dagilim;
  for (auto [d, n] : durumlar) dagilim += " " + std::to_string(d) + "x" + std::to_string(n);
  std::printf("[ ölçüm ] kesmeden çıkışa %lld ms; %d istek: yanıt%s (kesmeden önce %d), yanıtsız kapanan %d; "
              "terazide %zu görev, 5 saniye dolduktan sonra %zu\n",
              ms(sure), kIstek, dagilim.c_str(), oncekiYanit, kapanan, terazi.kayitSatirlari().size(),
              terazi.kayitSatirlari().size() - sonundaGorev);
  EXPECT_LE(oncekiYanit, 3) << "most requests were still in flight at the interrupt";
  EXPECT_GE(durumlar[200], 1) << "requests running at the interrupt finish within the graceful stop";
  EXPECT_LE(static_cast<std::size_t>(durumlar[200]), terazi.kayitSatirlari().size());
  EXPECT_LE(terazi.kayitSatirlari().size(), sonundaGorev + 1) << "queued work reached the scale after the stop's end";
}

}  // namespace
}  // namespace varnik::test
