// The graceful stop and the end of the server, and the addresses dinle() accepts or
// refuses.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

using api::ErtelenmisIs;
using api::HttpIstek;
using api::HttpSunucu;
using api::HttpYanit;
using api::Yonlendirme;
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
    });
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

TEST(HttpDurdurma, KapatDinledenOnceGelirseDinleHemenDoner) {
  HttpSunucu s(yerelAyarlar(), yankila);
  s.kapat(Saat::now());
  EXPECT_TRUE(s.dinle());
  EXPECT_EQ(s.hazirBekle(), 0);
  s.bitir();
}

TEST(HttpAdresleri, DinlenebilenAdreslerHizmetVerir) {
  struct Durum {
    const char* adres;
    const char* baglanilan;
  };
  const Durum durumlar[] = {
      {":0", "127.0.0.1"},
      {"127.0.0.1:0", "127.0.0.1"},
      {"localhost:0", "127.0.0.1"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.adres);
    auto a = yerelAyarlar();
    a.adres = d.adres;
    CalisanSunucu s(yankila, a);
    ASSERT_NE(s.port(), 0);
    TestIstemcisi c(s.port(), d.baglanilan);
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/a")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "GET /a ");
  }
}

bool ipv6Var() {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor a(ioc);
  boost::system::error_code ec;
  a.open(boost::asio::ip::tcp::v6(), ec);
  if (!ec) a.bind({boost::asio::ip::address_v6::loopback(), 0}, ec);
  return !ec;
}

TEST(HttpAdresleri, IPv6GeriDonusAdresi) {
  if (!ipv6Var()) GTEST_SKIP() << "IPv6 geri dönüş adresi yok";
  for (const char* adres : {"[::1]:0", ":0"}) {
    SCOPED_TRACE(adres);
    auto a = yerelAyarlar();
    a.adres = adres;
    CalisanSunucu s(yankila, a);
    ASSERT_NE(s.port(), 0);
    TestIstemcisi c(s.port(), "::1");
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/v6")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "GET /v6 ");
  }
}

TEST(HttpAdresleri, DinlenemeyenAdresHataVerir) {
  CalisanSunucu ilk(yankila);
  const std::string dolu = "127.0.0.1:" + std::to_string(ilk.port());
  struct Durum {
    std::string adres;
    std::string metin;
  };
  const Durum durumlar[] = {
      {"127.0.0.1", "\"127.0.0.1\" adresi dinlenemedi: port eksik"},
      {"127.0.0.1:70000", "\"127.0.0.1:70000\" adresi dinlenemedi: port geçersiz \"70000\""},
      {"::1:80", "\"::1:80\" adresi dinlenemedi: adreste birden çok ':' var (IPv6 adresi köşeli parantez içinde "
                 "yazılır)"},
      {dolu, "\"" + dolu + "\" adresi dinlenemedi: adrese bağlanılamadı: "},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.adres);
    auto a = yerelAyarlar();
    a.adres = d.adres;
    HttpSunucu s(a, yankila);
    auto sonuc = s.dinle();
    ASSERT_FALSE(sonuc);
    EXPECT_TRUE(sonuc.error().metin().starts_with(d.metin)) << sonuc.error().metin();
    EXPECT_EQ(s.hazirBekle(), 0);
  }
  // The port in use: the system's own reason follows, with its error number.
  auto a = yerelAyarlar();
  a.adres = dolu;
  HttpSunucu s(a, yankila);
  auto sonuc = s.dinle();
  ASSERT_FALSE(sonuc);
  const Hata* neden = sonuc.error().neden();
  ASSERT_NE(neden, nullptr);
  ASSERT_NE(neden->neden(), nullptr);
  EXPECT_TRUE(neden->neden()->sistemKodu());
  EXPECT_FALSE(neden->neden()->metin().empty());
  // The server that holds the port is unharmed.
  TestIstemcisi c(ilk.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/hala")));
  ASSERT_TRUE(c.yanitAl());
}

}  // namespace
}  // namespace varnik::test
