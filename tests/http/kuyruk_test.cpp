// The queue of deferred work: arrival order, a bound on what runs at once and on what
// waits, and work dropped from the queue when its client goes away.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calisan_sunucu.hpp"
#include "internal/http/kuyruk.hpp"
#include "internal/ortak/baglam.hpp"
#include "test_istemcisi.hpp"

namespace varnik::http::detay {
namespace {

using namespace std::chrono_literals;

// A gate the first piece of work waits at, so that the rest queue up behind it.
class Kapi {
 public:
  void ac() {
    std::lock_guard k(mu_);
    acik_ = true;
    cv_.notify_all();
  }
  bool bekle() {
    std::unique_lock k(mu_);
    return cv_.wait_for(k, 20s, [&] { return acik_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool acik_ = false;
};

// Raises `enCok` to `deger` unless it is already higher; a load and a store apart would
// let two jobs starting together lose the higher count.
void enCogaCikar(std::atomic<int>& enCok, int deger) {
  for (int e = enCok.load(); e < deger && !enCok.compare_exchange_weak(e, deger);) {
  }
}

template <class F>
bool olanaKadar(F kosul, std::chrono::milliseconds sinir = 20s) {
  const auto son = std::chrono::steady_clock::now() + sinir;
  while (!kosul()) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Records which work ran and which was refused, in order.
struct Gunluk {
  std::mutex mu;
  std::vector<std::string> olaylar;
  void yaz(std::string s) {
    std::lock_guard k(mu);
    olaylar.push_back(std::move(s));
  }
  std::vector<std::string> al() {
    std::lock_guard k(mu);
    return olaylar;
  }
};

TEST(IsKuyrugu, TekYuvadaGelisSirasiylaCalisir) {
  Gunluk gunluk;
  Kapi kapi;
  IsKuyrugu kuyruk(1, 100);
  std::atomic<int> ayniAnda{0}, enCok{0};
  constexpr int n = 40;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(kuyruk.ekle(std::stop_source(), [&, i] {
      enCogaCikar(enCok, ++ayniAnda);
      if (i == 0) kapi.bekle();
      gunluk.yaz(std::to_string(i));
      --ayniAnda;
    }, [&, i](const Hata&) { gunluk.yaz("red " + std::to_string(i)); }));
  }
  EXPECT_EQ(kuyruk.calisan() + kuyruk.bekleyen(), static_cast<std::size_t>(n));
  kapi.ac();
  ASSERT_TRUE(olanaKadar([&] { return gunluk.al().size() == n; }));
  std::vector<std::string> beklenen;
  for (int i = 0; i < n; ++i) beklenen.push_back(std::to_string(i));
  EXPECT_EQ(gunluk.al(), beklenen);
  EXPECT_EQ(enCok.load(), 1);
  EXPECT_LE(kuyruk.iplikSayisi(), 1u);
}

TEST(IsKuyrugu, AyniAndaCalisanVeIplikSayisiSinirli) {
  constexpr std::size_t yuva = 3;
  IsKuyrugu kuyruk(yuva, 1000);
  Kapi kapi;
  std::atomic<int> ayniAnda{0}, enCok{0}, biten{0};
  constexpr int n = 200;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(kuyruk.ekle(std::stop_source(), [&] {
      enCogaCikar(enCok, ++ayniAnda);
      kapi.bekle();
      --ayniAnda;
      ++biten;
    }, {}));
  }
  ASSERT_TRUE(olanaKadar([&] { return kuyruk.calisan() == yuva; }));
  // Handed out is not yet started: the gate opens once all of them wait at it.
  ASSERT_TRUE(olanaKadar([&] { return ayniAnda.load() == static_cast<int>(yuva); }));
  EXPECT_EQ(kuyruk.bekleyen(), n - yuva);
  EXPECT_LE(kuyruk.iplikSayisi(), yuva);
  kapi.ac();
  ASSERT_TRUE(olanaKadar([&] { return biten == n; }));
  EXPECT_EQ(enCok.load(), static_cast<int>(yuva));
  EXPECT_LE(kuyruk.iplikSayisi(), yuva);
}

TEST(IsKuyrugu, SiradayikenIptalEdilenDusurulurVeHemenReddedilir) {
  Gunluk gunluk;
  Kapi kapi;
  IsKuyrugu kuyruk(1, 100);
  std::vector<std::stop_source> iptaller(6);
  std::vector<std::string> nedenler(6);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(kuyruk.ekle(iptaller[i], [&, i] {
      if (i == 0) kapi.bekle();
      gunluk.yaz(std::to_string(i));
    }, [&, i](const Hata& h) {
      nedenler[i] = h.metin();
      gunluk.yaz("red " + std::to_string(i));
    }));
  }
  ASSERT_TRUE(olanaKadar([&] { return kuyruk.calisan() == 1; }));
  // Dropped while the first still runs: refused at once, on the thread that cancelled.
  iptaller[2].request_stop();
  iptaller[4].request_stop();
  EXPECT_EQ(gunluk.al(), (std::vector<std::string>{"red 2", "red 4"}));
  EXPECT_EQ(nedenler[2], "context canceled");
  EXPECT_EQ(kuyruk.bekleyen(), 3u);
  // Cancelling the running one changes nothing here: the work sees its own token.
  iptaller[0].request_stop();
  kapi.ac();
  ASSERT_TRUE(olanaKadar([&] { return gunluk.al().size() == 6; }));
  EXPECT_EQ(gunluk.al(), (std::vector<std::string>{"red 2", "red 4", "0", "1", "3", "5"}));
  // A source that fired already is not queued at all.
  std::stop_source biten;
  biten.request_stop();
  bool calisti = false, reddedildi = false;
  auto d = kuyruk.ekle(biten, [&] { calisti = true; }, [&](const Hata&) { reddedildi = true; });
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().metin(), "context canceled");
  EXPECT_FALSE(calisti);
  EXPECT_FALSE(reddedildi);  // the caller answers for it
}

TEST(IsKuyrugu, DoluKuyrukVeKapanisReddeder) {
  Kapi kapi;
  IsKuyrugu kuyruk(1, 2);
  std::atomic<int> calisan{0}, reddedilen{0};
  auto ekle = [&] {
    return kuyruk.ekle(std::stop_source(), [&] {
      ++calisan;
      kapi.bekle();
    }, [&](const Hata& h) {
      EXPECT_EQ(h.metin(), "context canceled");
      ++reddedilen;
    });
  };
  ASSERT_TRUE(ekle());
  ASSERT_TRUE(olanaKadar([&] { return kuyruk.calisan() == 1; }));
  ASSERT_TRUE(ekle());
  ASSERT_TRUE(ekle());
  auto dolu = ekle();
  ASSERT_FALSE(dolu);
  EXPECT_EQ(dolu.error().metin(), "istek kuyruğu dolu: 2 istek sırada bekliyor");

  // The stop refuses what waits and lets the running work end.
  std::jthread acici([&] {
    std::this_thread::sleep_for(50ms);
    kapi.ac();
  });
  kuyruk.hepsiniBitir();
  EXPECT_EQ(calisan.load(), 1);
  EXPECT_EQ(reddedilen.load(), 2);
  EXPECT_EQ(kuyruk.iplikSayisi(), 0u);
  auto sonra = ekle();
  ASSERT_FALSE(sonra);
  EXPECT_EQ(sonra.error().metin(), "sunucu kapanıyor");
}

// Without a limit every piece runs at once, as none may wait behind another.
TEST(IsKuyrugu, SinirsizHerIsHemenCalisir) {
  IsKuyrugu kuyruk(0, 1000);
  std::mutex mu;
  std::condition_variable cv;
  int gelen = 0;
  std::atomic<int> bulusan{0};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(kuyruk.ekle(std::stop_source(), [&] {
      std::unique_lock k(mu);
      ++gelen;
      cv.notify_all();
      if (cv.wait_for(k, 20s, [&] { return gelen == 8; })) ++bulusan;
    }, {}));
  }
  ASSERT_TRUE(olanaKadar([&] { return bulusan == 8; }));
}

// Through real sockets: one slot and room for one more. The third request is answered
// with the work's own refusal; a queued request whose client goes away is dropped, and
// its work never runs.
TEST(IsKuyruguSunucuda, DoluysaIsinKendiReddiGiderGidenIstemcininIsiDusurulur) {
  Kapi kapi;
  Gunluk gunluk;
  http::SunucuAyarlari ayarlar = test::yerelAyarlar();
  ayarlar.eszamanliIs = 1;
  ayarlar.bekleyenIsSiniri = 1;
  test::Isaret basladi;
  std::atomic<int> yonlendirilen{0};
  test::CalisanSunucu s(
      [&](http::HttpIstek& i) -> http::Yonlendirme {
        const std::string ad = i.hedef;
        ++yonlendirilen;
        return http::ErtelenmisIs(
            [&, ad](const Baglam&) {
              if (ad == "/a") {
                basladi.ver();
                kapi.bekle();
              }
              gunluk.yaz("çalıştı " + ad);
              return http::HttpYanit{200, {}, "tamam " + ad};
            },
            [&, ad](const Hata& neden) {
              gunluk.yaz("reddedildi " + ad + ": " + neden.metin());
              return http::HttpYanit{503, {{"Content-Type", "application/json"}}, "{\"red\":\"" + neden.metin() + "\"}"};
            });
      },
      ayarlar);
  test::TestIstemcisi a(s.port()), b(s.port()), c(s.port());
  ASSERT_TRUE(a.gonder(test::istekMetni("GET", "/a")));
  ASSERT_TRUE(basladi.bekle());
  ASSERT_TRUE(b.gonder(test::istekMetni("GET", "/b")));
  // Queued right after the router has returned it.
  ASSERT_TRUE(olanaKadar([&] { return yonlendirilen == 2; }));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(c.gonder(test::istekMetni("GET", "/c")));
  auto yc = c.yanitAl();
  ASSERT_TRUE(yc);
  EXPECT_EQ(yc->result_int(), 503u);
  EXPECT_EQ(yc->body(), "{\"red\":\"istek kuyruğu dolu: 1 istek sırada bekliyor\"}");
  EXPECT_FALSE(yc->keep_alive());

  b.kapat();
  ASSERT_TRUE(olanaKadar([&] { return gunluk.al().size() == 2; }));
  kapi.ac();
  auto ya = a.yanitAl();
  ASSERT_TRUE(ya);
  EXPECT_EQ(ya->body(), "tamam /a");
  EXPECT_EQ(gunluk.al(), (std::vector<std::string>{"reddedildi /c: istek kuyruğu dolu: 1 istek sırada bekliyor",
                                                   "reddedildi /b: context canceled", "çalıştı /a"}));
}

}  // namespace
}  // namespace varnik::http::detay
