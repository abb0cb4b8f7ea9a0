// Listen addresses: how one is split into host and port, and which ones dinle() serves
// on or refuses.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

#include "calisan_sunucu.hpp"
#include "internal/http/dinleme_adresi.hpp"
#include "test_istemcisi.hpp"

namespace varnik::http::detay {
namespace {

// The host comes back without its brackets but with its zone, so "[fe80::1%lo]:80" gives
// "fe80::1%lo" and 80. An empty host is allowed and stays empty, port 0 is a valid value, and
// leading zeros do not matter: "00080" is 80.
TEST(DinlemeAdresi, GecerliBicimler) {
  struct Durum {
    const char* adres;
    const char* makine;
    std::uint16_t port;
  };
  const Durum durumlar[] = {
      {":3005", "", 3005},
      {":0", "", 0},
      {"127.0.0.1:3005", "127.0.0.1", 3005},
      {"localhost:65535", "localhost", 65535},
      {"[::1]:3005", "::1", 3005},
      {"[::]:80", "::", 80},
      {"[fe80::1%lo]:80", "fe80::1%lo", 80},
      {"0.0.0.0:00080", "0.0.0.0", 80},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.adres);
    auto a = dinlemeAdresiAyir(d.adres);
    ASSERT_TRUE(a) << a.error().metin();
    EXPECT_EQ(a->makine, d.makine);
    EXPECT_EQ(a->port, d.port);
  }
}

// The texts are compared whole, so a case also fixes which complaint wins: "[::1" lacks both
// bracket and port but is reported for the bracket. A port must be digits alone: a sign, a space
// or a service name is refused, as is 65536, one past the 16-bit range.
TEST(DinlemeAdresi, BozukBicimlerNedeniyleReddedilir) {
  struct Durum {
    const char* adres;
    const char* neden;
  };
  const Durum durumlar[] = {
      {"", "port eksik"},
      {"127.0.0.1", "port eksik"},
      {"127.0.0.1:", "port eksik"},
      {"[::1]", "port eksik"},
      {"[::1]:", "port eksik"},
      {"[::1", "']' eksik"},
      {"[::1]3005", "']' işaretinden sonra ':' bekleniyordu"},
      {"::1:3005", "adreste birden çok ':' var (IPv6 adresi köşeli parantez içinde yazılır)"},
      {"a]:80", "beklenmeyen '[' ya da ']'"},
      {"127.0.0.1:65536", "port geçersiz \"65536\""},
      {"127.0.0.1:99999999999999999999", "port geçersiz \"99999999999999999999\""},
      {"127.0.0.1:-1", "port geçersiz \"-1\""},
      {"127.0.0.1:+80", "port geçersiz \"+80\""},
      {"127.0.0.1:http", "port geçersiz \"http\""},
      {"127.0.0.1: 80", "port geçersiz \" 80\""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.adres);
    auto a = dinlemeAdresiAyir(d.adres);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().metin(), d.neden);
  }
}

}  // namespace
}  // namespace varnik::http::detay

namespace varnik::test {
namespace {

using http::HttpSunucu;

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
    // The addresses ask for port 0, so the system picks a free one; the client needs the number
    // actually bound.
    ASSERT_NE(s.port(), 0);
    TestIstemcisi c(s.port(), d.baglanilan);
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/a")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "GET /a ");
  }
}

// Opening a v6 socket can succeed where ::1 is not configured, so the loopback address is bound as
// well. Port 0 avoids a clash with a port in use, and the acceptor closes when the function
// returns.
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
  // Keeps its port bound for the whole test, so `dolu` names an address that is already taken.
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
    // Only the beginning is compared, because the last case goes on with the system's own wording,
    // which differs between platforms.
    EXPECT_TRUE(sonuc.error().metin().starts_with(d.metin)) << sonuc.error().metin();
    // After a failed dinle() this must return 0 and not wait for a port that will never come.
    EXPECT_EQ(s.hazirBekle(), 0);
  }
  // The port in use: the system's own reason follows, with its error number.
  auto a = yerelAyarlar();
  a.adres = dolu;
  HttpSunucu s(a, yankila);
  auto sonuc = s.dinle();
  ASSERT_FALSE(sonuc);
  const Hata* neden = sonuc.error().neden();
  // The system error sits two causes down, so both pointers are checked before they are followed.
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
