// The time limits, with short settings, and the end of a request's context when its
// client goes away.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

using http::ErtelenmisIs;
using http::HttpIstek;
using http::HttpYanit;
using http::Yonlendirme;
using Son = TestIstemcisi::Son;

http::SunucuAyarlari ayarlar(std::chrono::milliseconds basliklar, std::chrono::milliseconds okuma,
                            std::chrono::milliseconds yazma, std::chrono::milliseconds bosta) {
  auto a = yerelAyarlar();
  a.basliklarSiniri = basliklar;
  a.okumaSiniri = okuma;
  a.yazmaSiniri = yazma;
  a.bostaSiniri = bosta;
  return a;
}

bool kapandi(Son s) { return s == Son::kapandi || s == Son::sifirlandi; }

// Sends `bas`, then one `damla` every 40 ms, up to `kac` of them or until the server
// closes; true when it closed before the last drop.
bool damlatirkenKapanir(TestIstemcisi& c, const std::string& bas, std::string_view damla, int kac) {
  if (!c.gonder(bas)) return true;
  for (int i = 0; i < kac; ++i) {
    const auto son = c.sonuBekle(40ms);
    if (son != Son::sureDoldu) return kapandi(son);
    if (!c.gonder(damla)) return true;
  }
  return false;
}

TEST(HttpSinirlari, YarimIstekBaslikSiniriylaKapanirDigerleriHizmetAlir) {
  CalisanSunucu s(yankila, ayarlar(150ms, 30s, 10s, 10s));

  // Half a request and then silence: the header limit ends it, and meanwhile another
  // client is served.
  TestIstemcisi yarim(s.port());
  ASSERT_TRUE(yarim.gonder("GET /yarim HTTP/1.1\r\nHost: h\r\n"));
  {
    TestIstemcisi diger(s.port());
    ASSERT_TRUE(diger.gonder(istekMetni("GET", "/diger")));
    auto y = diger.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "GET /diger ");
  }
  EXPECT_TRUE(kapandi(yarim.sonuBekle(5s)));

  // A connection that never sends anything is under the header limit, not the idle one.
  TestIstemcisi sessiz(s.port());
  EXPECT_TRUE(kapandi(sessiz.sonuBekle(5s)));
}

TEST(HttpSinirlari, SinirlarBaytlarArasiDegilIsteginTamaminda) {
  struct Durum {
    const char* ad;
    std::chrono::milliseconds basliklar;
    std::chrono::milliseconds okuma;
    std::string bas;
    const char* damla;
    int kac;
    bool kapanir;
  };
  const Durum durumlar[] = {
      // Trickling does not extend a limit: each one is a deadline from the request's start.
      {"başlık damla damla", 150ms, 30s, "GET / HTTP/1.1\r\n", "X-D: 1\r\n", 75, true},
      // The header limit ends with the headers; a slower body is fine within the read limit.
      {"gövde başlık sınırından uzun", 150ms, 30s, "POST /g HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\n", "b", 6, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    CalisanSunucu s(yankila, ayarlar(d.basliklar, d.okuma, 10s, 10s));
    TestIstemcisi c(s.port());
    EXPECT_EQ(damlatirkenKapanir(c, d.bas, d.damla, d.kac), d.kapanir);
    if (!d.kapanir) {
      auto y = c.yanitAl();
      ASSERT_TRUE(y);
      EXPECT_EQ(y->body(), "POST /g bbbbbb");
    }
  }
}

TEST(HttpSinirlari, OkumaSiniriYarimKalanGovdeyiYanitlayipKapatir) {
  // The body trickles in and does not finish within the read limit: the router still
  // gets the request, marked unreadable, and its answer reaches the client before the
  // connection closes.
  auto yonlendirici = [](http::HttpIstek& i) -> http::Yonlendirme {
    http::HttpYanit y;
    y.durum = i.govdeSiniriAsildi ? 400 : 200;
    y.govde = i.govdeSiniriAsildi ? "okunamadı" : "tamam";
    return y;
  };
  CalisanSunucu s(yonlendirici, ayarlar(150ms, 400ms, 10s, 10s));
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1000\r\n\r\ngg"));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 400);
  EXPECT_EQ(y->body(), "okunamadı");
  EXPECT_FALSE(y->keep_alive());
  EXPECT_TRUE(kapandi(c.sonuBekle(5s)));
}

TEST(HttpSinirlari, BostaSiniriIstekAralarindaGecerli) {
  struct Durum {
    const char* ad;
    std::chrono::milliseconds basliklar;
    std::chrono::milliseconds bosta;
    bool kapanir;
  };
  const Durum durumlar[] = {
      {"boşta kalan kapanır", 10s, 150ms, true},
      {"başlık sınırı boşta geçerli değil", 150ms, 10s, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    CalisanSunucu s(yankila, ayarlar(d.basliklar, 30s, 30s, d.bosta));
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/bir")));
    ASSERT_TRUE(c.yanitAl());
    if (d.kapanir) {
      EXPECT_EQ(c.sonuBekle(5s), Son::kapandi);
    } else {
      EXPECT_EQ(c.sonuBekle(400ms), Son::sureDoldu);
      ASSERT_TRUE(c.gonder(istekMetni("GET", "/iki")));
      auto y = c.yanitAl();
      ASSERT_TRUE(y);
      EXPECT_EQ(y->body(), "GET /iki ");
    }
  }
}

TEST(HttpSinirlari, ErtelenmisIsOkumaSiniriniAsabilirYazmaSiniriniAsamaz) {
  struct Durum {
    const char* ad;
    std::chrono::milliseconds okuma;
    std::chrono::milliseconds yazma;
    bool yanitlanir;
  };
  const Durum durumlar[] = {
      {"okuma sınırı işi bölmez", 100ms, 10s, true},
      {"yazma sınırı başlıklardan sayılır", 10s, 150ms, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    CalisanSunucu s(
        [](HttpIstek&) -> Yonlendirme {
          return ErtelenmisIs([](const Baglam& b) {
            std::this_thread::sleep_for(400ms);
            HttpYanit y;
            y.govde = b.bitti() ? "iptal" : "tamam";
            return y;
          }, testReddi);
        },
        ayarlar(10s, d.okuma, d.yazma, 10s));
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/is")));
    if (d.yanitlanir) {
      auto y = c.yanitAl();
      ASSERT_TRUE(y);
      EXPECT_EQ(y->body(), "tamam");
    } else {
      EXPECT_TRUE(kapandi(c.sonuBekle(5s)));
    }
  }
}

TEST(HttpSinirlari, GidenIstemciIsinBaglaminiIptalEder) {
  Isaret basladi;
  Isaret bitti;
  std::mutex mu;
  std::optional<std::string> gorulen;
  CalisanSunucu s([&](HttpIstek&) -> Yonlendirme {
    return ErtelenmisIs([&](const Baglam& istekBaglami) {
      auto baglam = Baglam::sureli(istekBaglami, 10s);
      basladi.ver();
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock k(m);
      baglam.bekle(cv, k, [] { return false; });
      {
        std::lock_guard g(mu);
        gorulen = baglam.hata() ? baglam.hata()->metin() : "hata yok";
      }
      bitti.ver();
      return HttpYanit{};
    }, testReddi);
  });
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/uzun")));
  ASSERT_TRUE(basladi.bekle());
  c.kapat();
  ASSERT_TRUE(bitti.bekle(5s));
  std::lock_guard g(mu);
  EXPECT_EQ(gorulen, "context canceled");
}

}  // namespace
}  // namespace varnik::test
