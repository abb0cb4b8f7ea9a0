// The service's state machine against a scripted platform (a request source and a
// report taker over the two channels) and a scripted server.

#include "cmd/api/servis.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "internal/ortak/log.hpp"

namespace varnik {
namespace {

using namespace std::chrono_literals;

// Long enough to mean "never" for a correct implementation, short enough that a hang
// shows up as a failure rather than a stuck test run.
constexpr auto kSabir = 20s;
// How long a test looks for a step that must not happen yet.
constexpr auto kGozlem = 100ms;

constexpr ServisDurumu kBasliyor{ServisHali::Basliyor, 0, 0, 0};
constexpr ServisDurumu kCalisiyor{ServisHali::Calisiyor, 5, 0, 0};
constexpr ServisDurumu kDuruyor{ServisHali::Duruyor, 0, 0, 0};

}  // namespace

void PrintTo(const ServisDurumu& d, std::ostream* os) {
  *os << "{hal " << static_cast<std::uint32_t>(d.hal) << ", kabul " << d.kabulEdilenler << ", "
      << d.kontrolNoktasi << ", " << d.beklemeIpucu << "}";
}
void PrintTo(const ServisSonucu& s, std::ostream* os) {
  *os << "{" << (s.servisOzel ? "özel" : "win32") << " " << s.cikisKodu << "}";
}

namespace {

KontrolIstegi istek(std::uint32_t komut, ServisDurumu simdiki = kCalisiyor) {
  return KontrolIstegi{komut, 0, 0, simdiki, 0};
}

// A flag that one task raises and another waits for.
class Isaret {
 public:
  void kaldir() {
    {
      std::lock_guard k(mu_);
      kalkti_ = true;
    }
    cv_.notify_all();
  }
  bool bekle(std::chrono::milliseconds sure) {
    std::unique_lock k(mu_);
    return cv_.wait_for(k, sure, [&] { return kalkti_; });
  }
  bool kalktiMi() {
    std::lock_guard k(mu_);
    return kalkti_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool kalkti_ = false;
};

// The server as the test scripts it: it starts, notices the stop signal, and returns
// what the test decides, when the test decides.
class SahteSunucu {
 public:
  // By default the server returns no error as soon as it is told to stop. With
  // kendiBitirir the stop is noticed but the server keeps going until bitir().
  explicit SahteSunucu(bool kendiBitirir = false) : kendiBitirir_(kendiBitirir) {}

  SunucuIslevi islev() {
    return [this](std::stop_token dur) { return calis(std::move(dur)); };
  }
  void bitir(Durum sonuc) {
    {
      std::lock_guard k(mu_);
      sonuc_ = std::move(sonuc);
    }
    cv_.notify_all();
  }

  Isaret basladi;
  Isaret durIstendi;

 private:
  Durum calis(std::stop_token dur) {
    basladi.kaldir();
    std::stop_callback haber(dur, [this] {
      durIstendi.kaldir();
      std::lock_guard k(mu_);
      cv_.notify_all();
    });
    std::unique_lock k(mu_);
    cv_.wait(k, [&] { return sonuc_.has_value() || (!kendiBitirir_ && dur.stop_requested()); });
    return sonuc_ ? *sonuc_ : Durum{};
  }

  const bool kendiBitirir_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Durum> sonuc_;
};

// The service manager's side: hands requests in and takes every report over, in order.
class SahtePlatform {
 public:
  Kanal<KontrolIstegi> requests{kSinirsizOda};
  Kanal<ServisDurumu> changes{0};

  // Starts Execute on a task of its own, as the platform does.
  void baslat(varnikService servis, bool raporlariAl = true) {
    sonuc_ = std::async(std::launch::async, [this, servis = std::move(servis)]() mutable {
      auto s = servis.Execute({}, requests, changes);
      changes.kapat();
      return s;
    });
    if (raporlariAl) raporlariAlmayaBasla();
  }

  void raporlariAlmayaBasla() {
    alici_ = std::jthread([this] {
      while (auto d = changes.al()) {
        std::lock_guard k(mu_);
        raporlar_.push_back(*d);
        cv_.notify_all();
      }
    });
  }

  // Waits until at least n reports have been taken; all of them so far.
  std::vector<ServisDurumu> raporlar(std::size_t n) {
    std::unique_lock k(mu_);
    cv_.wait_for(k, kSabir, [&] { return raporlar_.size() >= n; });
    return raporlar_;
  }

  std::optional<ServisSonucu> sonuc() {
    if (sonuc_.wait_for(kSabir) != std::future_status::ready) return std::nullopt;
    return sonuc_.get();
  }

  // Every report, once Execute has returned.
  std::vector<ServisDurumu> tumRaporlar() {
    if (alici_.joinable()) alici_.join();
    std::lock_guard k(mu_);
    return raporlar_;
  }

  ~SahtePlatform() {
    // A failed test must not leave Execute waiting for ever.
    requests.gonder(istek(kKomutDurdur));
    changes.kapat();
    // The taker pushes into raporlar_, which goes before alici_ would be joined.
    if (alici_.joinable()) alici_.join();
    if (sonuc_.valid()) sonuc_.wait();
  }

 private:
  std::future<ServisSonucu> sonuc_;
  std::jthread alici_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<ServisDurumu> raporlar_;
};

// The process-wide log goes to a file of the test's own, so its lines can be read.
class ServisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* bilgi = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string ad = std::string(bilgi->test_suite_name()) + "_" + bilgi->name();
    for (char& c : ad) {
      if (c == '/') c = '_';
    }
    logYolu_ = std::filesystem::temp_directory_path() / ("varnik_servis_test_" + ad + ".log");
    std::error_code yok;
    std::filesystem::remove(logYolu_, yok);
    const std::u8string utf8 = logYolu_.u8string();
    ASSERT_TRUE(logDosyayaYonlendir(std::string(utf8.begin(), utf8.end())));
  }
  void TearDown() override {
    std::error_code yok;  // Windows keeps the open log file; a stray temp file is harmless
    std::filesystem::remove(logYolu_, yok);
  }

  std::string log() const {
    std::ifstream f(logYolu_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::filesystem::path logYolu_;
};

TEST_F(ServisTest, DurdurVeKapanisIstegiSunucuyuDurdurur) {
  for (std::uint32_t komut : {kKomutDurdur, kKomutKapanis}) {
    SCOPED_TRACE(komut);
    SahteSunucu sunucu;
    SahtePlatform platform;
    platform.baslat(varnikService(sunucu.islev()));

    EXPECT_EQ(platform.raporlar(2), (std::vector{kBasliyor, kCalisiyor}));
    platform.requests.gonder(istek(komut));

    EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 0}));
    EXPECT_TRUE(sunucu.durIstendi.kalktiMi());
    EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor, kDuruyor}));
  }
  EXPECT_EQ(log(), "");
}

TEST_F(ServisTest, SunucuKendiBitinceDurmaBekleniyorBildirilmez) {
  struct Vaka {
    const char* ad;
    Durum sonuc;
    ServisSonucu beklenen;
    const char* logSatiri;
  };
  const Vaka vakalar[] = {
      {"kutuphane yok",
       hataDon("SDLSYNC.dll bulunamadı (C:\\varnik\\SDLSYNC.dll); exe ile aynı klasörde olmalı"),
       {false, 1},
       "varnik servis durdu: SDLSYNC.dll bulunamadı (C:\\varnik\\SDLSYNC.dll); exe ile aynı klasörde olmalı\n"},
      {"dinleme hatası", hataDon(Hata::sar("listen tcp :3005", Hata("address already in use"))),
       {false, 1},
       "varnik servis durdu: listen tcp :3005: address already in use\n"},
      {"hatasız", Durum{}, {false, 0}, nullptr},
  };
  for (const auto& d : vakalar) {
    SCOPED_TRACE(d.ad);
    const std::string onceki = log();
    SahteSunucu sunucu(true);
    SahtePlatform platform;
    platform.baslat(varnikService(sunucu.islev()));
    ASSERT_TRUE(sunucu.basladi.bekle(kSabir));
    sunucu.bitir(d.sonuc);

    EXPECT_EQ(platform.sonuc(), d.beklenen);
    EXPECT_FALSE(sunucu.durIstendi.kalktiMi());
    EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor}));
    const std::string yeni = log().substr(onceki.size());
    if (d.logSatiri == nullptr) {
      EXPECT_EQ(yeni, "");
    } else {
      // "YYYY/MM/DD HH:MM:SS " comes first.
      ASSERT_GE(yeni.size(), 20u);
      EXPECT_EQ(yeni.substr(20), d.logSatiri);
    }
  }
}

// A stop while serve is still binding the library: stop pending is reported at once,
// and the exit code is whatever serve then returns.
TEST_F(ServisTest, BaglanirkenDurdurma) {
  struct Vaka {
    const char* ad;
    Durum sonuc;
    std::uint32_t cikis;
  };
  const Vaka vakalar[] = {
      {"bağlama başarılı", Durum{}, 0},
      {"bağlama başarısız", hataDon("SDLSYNC.dll yüklenemedi: Failed to load"), 1},
  };
  for (const auto& d : vakalar) {
    SCOPED_TRACE(d.ad);
    SahteSunucu sunucu(true);
    SahtePlatform platform;
    platform.baslat(varnikService(sunucu.islev()));
    ASSERT_TRUE(sunucu.basladi.bekle(kSabir));
    platform.requests.gonder(istek(kKomutDurdur));

    EXPECT_EQ(platform.raporlar(3), (std::vector{kBasliyor, kCalisiyor, kDuruyor}));
    EXPECT_TRUE(sunucu.durIstendi.bekle(kSabir));
    sunucu.bitir(d.sonuc);
    EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, d.cikis}));
    EXPECT_EQ(platform.tumRaporlar().size(), 3u);
  }
  EXPECT_NE(log().find("servis durdu: SDLSYNC.dll yüklenemedi: Failed to load\n"), std::string::npos);
}

// A stop that was queued before Execute even began is still answered in order.
TEST_F(ServisTest, BastanBekleyenDurdurma) {
  SahteSunucu sunucu;
  SahtePlatform platform;
  platform.requests.gonder(istek(kKomutKapanis));
  platform.baslat(varnikService(sunucu.islev()));
  EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 0}));
  EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor, kDuruyor}));
}

TEST_F(ServisTest, SorguSimdikiDurumuAynenBildirir) {
  SahteSunucu sunucu;
  SahtePlatform platform;
  platform.baslat(varnikService(sunucu.islev()));
  ASSERT_EQ(platform.raporlar(2).size(), 2u);

  // Whatever the platform says the current status is goes back untouched, even fields
  // that Execute itself never sets.
  const ServisDurumu simdiki{ServisHali::Calisiyor, 5, 7, 3000};
  platform.requests.gonder(istek(kKomutSorgula, simdiki));
  EXPECT_EQ(platform.raporlar(3).back(), simdiki);
  EXPECT_FALSE(sunucu.durIstendi.kalktiMi());

  platform.requests.gonder(istek(kKomutDurdur));
  EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 0}));
  EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor, simdiki, kDuruyor}));
}

TEST_F(ServisTest, DigerKomutlarYokSayilir) {
  SahteSunucu sunucu;
  SahtePlatform platform;
  platform.baslat(varnikService(sunucu.islev()));
  ASSERT_EQ(platform.raporlar(2).size(), 2u);

  // pause, continue, paramchange, netbind add, device event, a user-defined code, 0.
  for (std::uint32_t komut : {2u, 3u, 6u, 7u, 11u, 128u, 0u}) platform.requests.gonder(istek(komut));
  // Requests are handled in order, so once the interrogate's answer is back every
  // command before it has been looked at.
  platform.requests.gonder(istek(kKomutSorgula));
  EXPECT_EQ(platform.raporlar(3), (std::vector{kBasliyor, kCalisiyor, kCalisiyor}));
  EXPECT_FALSE(sunucu.durIstendi.kalktiMi());

  platform.requests.gonder(istek(kKomutDurdur));
  EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 0}));
  EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor, kCalisiyor, kDuruyor}));
}

// Each report is taken over before Execute goes on: the server is not started before
// start pending was taken, and the stop signal does not fire before stop pending was.
TEST_F(ServisTest, RaporAlinmadanIlerlenmez) {
  SahteSunucu sunucu;
  SahtePlatform platform;
  platform.baslat(varnikService(sunucu.islev()), false);

  EXPECT_FALSE(sunucu.basladi.bekle(kGozlem));
  ASSERT_EQ(platform.changes.al(), kBasliyor);
  ASSERT_TRUE(sunucu.basladi.bekle(kSabir));
  ASSERT_EQ(platform.changes.al(), kCalisiyor);

  platform.requests.gonder(istek(kKomutDurdur));
  EXPECT_FALSE(sunucu.durIstendi.bekle(kGozlem));
  ASSERT_EQ(platform.changes.al(), kDuruyor);
  EXPECT_TRUE(sunucu.durIstendi.bekle(kSabir));
  EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 0}));
  EXPECT_EQ(platform.changes.al(), std::nullopt);
}

// The stop reaches a server that waits the way the real one does, on a
// condition_variable_any with the stop token, however the stop races with its return.
TEST_F(ServisTest, DurdurmaHerSeferindeUlasir) {
  for (int tur = 0; tur < 300; ++tur) {
    SahtePlatform platform;
    platform.baslat(varnikService([](std::stop_token dur) -> Durum {
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock k(m);
      cv.wait(k, dur, [] { return false; });
      return {};
    }));
    platform.requests.gonder(istek(kKomutDurdur));
    ASSERT_EQ(platform.sonuc(), (ServisSonucu{false, 0})) << "tur " << tur;
  }
}

TEST_F(ServisTest, SunucudanKacanIstisnaHataOlur) {
  SahtePlatform platform;
  platform.baslat(
      varnikService([](std::stop_token) -> Durum { throw std::runtime_error("beklenmedik"); }));
  EXPECT_EQ(platform.sonuc(), (ServisSonucu{false, 1}));
  EXPECT_EQ(platform.tumRaporlar(), (std::vector{kBasliyor, kCalisiyor}));
  EXPECT_NE(log().find("varnik servis durdu: beklenmedik\n"), std::string::npos);
}

}  // namespace
}  // namespace varnik
