// The graceful stop and the end of the server.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

using http::ErtelenmisIs;
using http::HttpIstek;
using http::HttpSunucu;
using http::HttpYanit;
using http::SunucuAyarlari;
using http::Yonlendirme;
using Saat = std::chrono::steady_clock;
using Son = TestIstemcisi::Son;

// Deferred work that runs until the test releases it or its context ends, and records
// how it ended.
class TutulanIs {
 public:
  Yonlendirme operator()(HttpIstek&) {
    return ErtelenmisIs([this](const Baglam& istekBaglami) {
      auto baglam = Baglam::sureli(istekBaglami, 20s);
      basladi.ver();
      std::unique_lock k(mu_);
      const bool birakildi = baglam.bekle(cv_, k, [this] { return birakildi_; });
      sonuc_ = birakildi ? "bırakıldı" : baglam.hata()->metin();
      HttpYanit y;
      y.govde = *sonuc_;
      return y;
    }, testReddi);
  }
  void birak() {
    std::lock_guard k(mu_);
    birakildi_ = true;
    cv_.notify_all();
  }
  std::optional<std::string> sonuc() {
    std::lock_guard k(mu_);
    return sonuc_;
  }
  Isaret basladi;

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  bool birakildi_ = false;
  std::optional<std::string> sonuc_;
};

TEST(HttpDurdurma, KapatKabuluKeserBostakiniKapatirCalisaniBekler) {
  TutulanIs is;
  CalisanSunucu s([&](HttpIstek& i) { return i.hedef == "/is" ? is(i) : yankila(i); });

  TestIstemcisi bosta(s.port());
  ASSERT_TRUE(bosta.gonder(istekMetni("GET", "/once")));
  ASSERT_TRUE(bosta.yanitAl());
  TestIstemcisi calisan(s.port());
  ASSERT_TRUE(calisan.gonder(istekMetni("GET", "/is")));
  ASSERT_TRUE(is.basladi.bekle());

  auto kapatma = std::async(std::launch::async, [&] { s.sunucu().kapat(Saat::now() + 60s); });

  // dinle() returns once accepting has stopped; from then on connections are refused.
  auto dinleSonucu = s.dinleSonucu(10s);
  ASSERT_TRUE(dinleSonucu);
  EXPECT_TRUE(*dinleSonucu) << dinleSonucu->error().metin();
  EXPECT_FALSE(baglanilabilir(s.port()));
  EXPECT_EQ(bosta.sonuBekle(5s), Son::kapandi);

  // The running request is not cut short by the stop: it is answered, then closed.
  EXPECT_EQ(kapatma.wait_for(200ms), std::future_status::timeout);
  is.birak();
  auto y = calisan.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "bırakıldı");
  EXPECT_FALSE(y->keep_alive());
  EXPECT_EQ(calisan.sonuBekle(5s), Son::kapandi);
  // With a 60 s deadline, kapat() returns because the work is done, not at the deadline.
  EXPECT_EQ(kapatma.wait_for(10s), std::future_status::ready);
}

TEST(HttpDurdurma, KapatSonAndaDonerBitirIptalEdipBekler) {
  TutulanIs gecBiten;
  TutulanIs bitmeyen;
  CalisanSunucu s([&](HttpIstek& i) { return i.hedef == "/gec" ? gecBiten(i) : bitmeyen(i); });
  TestIstemcisi gec(s.port());
  ASSERT_TRUE(gec.gonder(istekMetni("GET", "/gec")));
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/bitmeyen")));
  ASSERT_TRUE(gecBiten.basladi.bekle());
  ASSERT_TRUE(bitmeyen.basladi.bekle());

  // The work would wait 20 s; kapat() gives up at its deadline without cancelling it.
  s.sunucu().kapat(Saat::now() + 150ms);
  EXPECT_FALSE(gecBiten.sonuc());
  EXPECT_FALSE(bitmeyen.sonuc());

  // Work that ends after kapat() but before bitir() is still answered.
  gecBiten.birak();
  auto y = gec.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "bırakıldı");
  EXPECT_FALSE(y->keep_alive());

  s.sunucu().bitir();
  EXPECT_EQ(bitmeyen.sonuc(), "context canceled");
  const auto son = c.sonuBekle(5s);
  EXPECT_TRUE(son == Son::kapandi || son == Son::sifirlandi);
}

// The stop's end as serve lives it, with one work at a time in front of a client that
// stands for the scale: one operation runs behind a latch, two wait. After kapat()'s
// deadline and isleriDurdur(), the running one finishes and is answered, the two never
// reach the client, and bitir() closes their connections without an answer.
TEST(HttpDurdurma, IsleriDurdurBekleyenIsiIstemciyeUlastirmaz) {
  struct SahteIstemci {
    std::atomic<int> giren{0};
    std::latch kapi{1};
    Isaret basladi;
    HttpYanit islem(const std::string& ad) {
      ++giren;
      basladi.ver();
      kapi.wait();
      return HttpYanit{200, {}, "tamam " + ad};
    }
  } istemci;
  SunucuAyarlari ayarlar = yerelAyarlar();
  ayarlar.eszamanliIs = 1;
  CalisanSunucu s(
      [&](HttpIstek& i) -> Yonlendirme {
        return ErtelenmisIs([&, ad = i.hedef](const Baglam&) { return istemci.islem(ad); }, testReddi);
      },
      ayarlar);
  TestIstemcisi a(s.port()), b(s.port()), c(s.port());
  ASSERT_TRUE(a.gonder(istekMetni("GET", "/a")));
  ASSERT_TRUE(istemci.basladi.bekle());
  ASSERT_TRUE(b.gonder(istekMetni("GET", "/b")));
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/c")));
  const auto son = Saat::now() + 10s;
  while (s.sunucu().isKuyrugu().bekleyen() < 2 && Saat::now() < son) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(s.sunucu().isKuyrugu().bekleyen(), 2u);

  s.sunucu().kapat(Saat::now() + 100ms);
  s.sunucu().isleriDurdur();
  istemci.kapi.count_down();
  auto y = a.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "tamam /a");
  EXPECT_FALSE(y->keep_alive());
  // Time enough for a queue that still hands out work to begin the next.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(s.sunucu().isKuyrugu().bekleyen(), 2u);
  s.sunucu().bitir();
  EXPECT_EQ(istemci.giren, 1);
  for (auto* t : {&b, &c}) {
    const auto sonu = t->sonuBekle(5s);
    EXPECT_TRUE(sonu == Son::kapandi || sonu == Son::sifirlandi);
  }
}

TEST(HttpDurdurma, KapatDinledenOnceGelirseDinleHemenDoner) {
  HttpSunucu s(yerelAyarlar(), yankila);
  s.kapat(Saat::now());
  EXPECT_TRUE(s.dinle());
  EXPECT_EQ(s.hazirBekle(), 0);
  s.bitir();
}

// Every way a connection can end leaves the list of open ones: pipelined requests, work
// that waits in the queue or is refused by it, bodies over the limit, broken requests,
// clients that half-close or leave before their answers. Once the clients are gone the
// list is empty and the stop has nothing to wait for.
TEST(HttpDurdurma, HerCikistaBaglantiListedenDuser) {
  SunucuAyarlari a = yerelAyarlar();
  a.govdeSiniri = 64;
  a.eszamanliIs = 1;
  a.bekleyenIsSiniri = 4;
  CalisanSunucu s(
      [](HttpIstek& i) -> Yonlendirme {
        if (i.hedef != "/is") return yankila(i);
        return ErtelenmisIs(
            [](const Baglam&) {
              std::this_thread::sleep_for(200us);
              return HttpYanit{200, {}, "iş"};
            },
            testReddi);
      },
      a);
  const std::string parcalar[] = {
      istekMetni("GET", "/hemen"),
      istekMetni("GET", "/is"),
      istekMetni("POST", "/is", "{}"),
      istekMetni("HEAD", "/is"),
      istekMetni("POST", "/buyuk", std::string(100, 'b')),
      "POST /uzunluk HTTP/1.1\r\nHost: h\r\nContent-Length: 1000\r\n\r\nab",
      "GET /is HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n{}",
      "POST /parcali HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
      "BOZUK\r\n\r\n",
      "GET /is HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
      "GET /yarim HTTP/1.1\r\nHost: h\r\n",
  };
  std::uint32_t tohum = 2027;
  auto rastgele = [&](std::uint32_t n) {
    tohum = tohum * 1664525u + 1013904223u;
    return (tohum >> 8) % n;
  };
  for (int tur = 0; tur < 300; ++tur) {
    std::vector<std::unique_ptr<TestIstemcisi>> istemciler;
    for (int b = 0; b < 4; ++b) {
      auto c = std::make_unique<TestIstemcisi>(s.port());
      ASSERT_TRUE(c->bagli());
      std::string toplu;
      const auto adet = 1 + rastgele(12);
      for (std::uint32_t i = 0; i < adet; ++i) toplu += parcalar[rastgele(std::size(parcalar))];
      static_cast<void>(c->gonder(toplu));
      switch (rastgele(4)) {
        case 0:  // leaves at once
          break;
        case 1:  // half-closes and reads what comes
          c->yazmayiKapat();
          static_cast<void>(c->sonuBekle(500ms));
          break;
        case 2:  // reads one answer, then leaves
          static_cast<void>(c->yanitAl(false, 500ms));
          break;
        default:  // stays open for the next round's check
          istemciler.push_back(std::move(c));
          continue;
      }
      c->kapat();
    }
    for (auto& c : istemciler) c->kapat();
  }
  // Connections are accepted in the order they were made: once one made after them all
  // is answered, each of them is in the list or has left it already, so an empty list
  // below is not one that a late acceptance fills again.
  {
    TestIstemcisi son(s.port());
    ASSERT_TRUE(son.gonder(istekMetni("GET", "/hemen")));
    ASSERT_TRUE(son.yanitAl());
  }
  // The server ends its side of each within its limits; then none is left.
  const auto sonAn = Saat::now() + 20s;
  while (s.sunucu().acikBaglantiSayisi() != 0 && Saat::now() < sonAn) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(s.sunucu().acikBaglantiSayisi(), 0u);
  const auto once = Saat::now();
  s.sunucu().kapat(Saat::now() + 10s);
  EXPECT_LT(Saat::now() - once, 5s);
}

// The client half-closes while its answer is still being written, behind a pipelined
// request already read ahead: the watching read sees the input end during the write,
// after keep-alive was decided. As when the input ends while the work runs, the client
// has gone: the answer goes out whole, the request behind it is not served, and the
// connection ends at once instead of waiting for input that can no longer come.
TEST(HttpDurdurma, YanitYazilirkenGirdisiBitenBaglantiKapanir) {
  // Larger than the loopback socket buffers on both sides hold, so the write waits for
  // the client to read.
  constexpr std::size_t kBuyukGovde = 32 * 1024 * 1024;
  CalisanSunucu s([&](HttpIstek& i) -> Yonlendirme {
    if (i.hedef != "/buyuk") return yankila(i);
    return ErtelenmisIs([&](const Baglam&) { return HttpYanit{200, {}, std::string(kBuyukGovde, 'y')}; }, testReddi);
  });
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/buyuk") + istekMetni("GET", "/sonraki")));
  // The answer is on its way and stuck behind the full buffers; the end of the input
  // reaches the watching read meanwhile.
  ASSERT_TRUE(c.veriBekle());
  c.yazmayiKapat();
  std::this_thread::sleep_for(100ms);
  auto y = c.yanitAl(false, 30s);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body().size(), kBuyukGovde);
  EXPECT_EQ(c.sonuBekle(5s), Son::kapandi);
  const auto sonAn = Saat::now() + 5s;
  while (s.sunucu().acikBaglantiSayisi() != 0 && Saat::now() < sonAn) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(s.sunucu().acikBaglantiSayisi(), 0u);
}

}  // namespace
}  // namespace varnik::test
