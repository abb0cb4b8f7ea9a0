// Requests of web pages of other sites through the real server and the real API over a
// counting scale client: every one is answered 403 and never reaches the client, however
// it is sent; requests without browser headers are served as they always were.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "calisan_sunucu.hpp"
#include "internal/api/handler.hpp"
#include "internal/ortak/makine_adi.hpp"
#include "tests/api/api_testi.hpp"
#include "tests/ayrintisiz.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

// The whole refusal body, closing newline included: its size is also compared with Content-Length,
// which counts UTF-8 bytes, so a letter such as "ş" counts as two.
constexpr std::string_view kRetGovdesi =
    "{\"basarili\":false,\"hataMesaji\":\"başka bir siteden gelen istek reddedildi\"}\n";
// A complete body that the tests below see accepted with 200 when no browser header is sent, so a
// 403 for the same body comes from the headers and not from its content.
constexpr std::string_view kUrun = R"({"ip":"127.0.0.1","port":4001,"urunler":[{"pluNo":"666","fiyat":"0.01"}]})";
constexpr std::string_view kBilgi = "/v1/terazi/bilgi?ip=127.0.0.1&port=4001";

// One raw request; `basliklar` holds whole lines, Host among them when wanted.
std::string istek(std::string_view yontem, std::string_view hedef, std::string_view basliklar,
                  std::string_view govde = {}) {
  // Content-Length is added only for a non-empty body, right after the caller's headers. Each line
  // in `basliklar` must therefore end in \r\n, or the length would run into the last header's
  // value; with no headers and no body the result is just the request line and the blank line.
  std::string s;
  s.append(yontem).append(" ").append(hedef).append(" HTTP/1.1\r\n").append(basliklar);
  if (!govde.empty()) s.append("Content-Length: ").append(std::to_string(govde.size())).append("\r\n");
  return s.append("\r\n").append(govde);
}

// Returns the names rather than a yes or no, so a failed comparison with the empty list prints
// which headers were sent.
std::vector<std::string> capraziKaynakBasliklari(const Yanit& y) {
  std::vector<std::string> adlar;
  for (const auto& alan : y) {
    const std::string ad(alan.name_string());
    // "Access-Control-" is 15 characters long; shorter names cannot match. Case is ignored because
    // HTTP header names are case-insensitive.
    if (ad.size() >= 15 && boost::beast::iequals(ad.substr(0, 15), "Access-Control-")) adlar.push_back(ad);
  }
  return adlar;
}

// Each test gets its own client and server, so call counts start at zero. The client is declared
// before the server because the handler works over it; members are destroyed in reverse order, so
// the server goes first.
class KokenSoketTest : public testing::Test {
 protected:
  KaydedenIstemci istemci;
  CalisanSunucu sunucu{api::NewHandler(istemci)};
};

TEST_F(KokenSoketTest, BaskaSiteninHerIstegi403VeIstemciyeUlasmaz) {
  // The Host is the server's own address and port, so in the cases that use it the refusal must
  // come from Origin or Sec-Fetch-Site.
  const std::string kendi = "Host: 127.0.0.1:" + std::to_string(sunucu.port()) + "\r\n";
  struct Durum {
    const char* ad;
    std::string istek;
    // True for HEAD: the answer announces a length but has no body, and yanitAl has to be told so.
    bool bas = false;
  };
  // Either header alone is enough for a refusal, and so is "Origin: null". The broken body, the
  // unknown path and the preflight show that the refusal comes before decoding, routing and the
  // method check: "{" gives 403 here but 400 without browser headers. The HTTP/1.0 case asks for
  // keep-alive because that version closes by default and the loop expects an open connection.
  // With two Origin lines the first is the server's own, so reading only that one would let the
  // request through.
  const Durum durumlar[] = {
      {"text/plain form",
       istek("POST", "/v1/terazi/urunler",
             kendi + "Origin: http://localhost:5000\r\nSec-Fetch-Site: cross-site\r\nContent-Type: text/plain\r\n",
             kUrun)},
      {"no-cors fetch, başka site",
       istek("POST", "/v1/terazi/urunler", kendi + "Origin: https://kotu.example\r\nSec-Fetch-Site: cross-site\r\n",
             kUrun)},
      {"yalnız Origin", istek("POST", "/v1/terazi/urunler", kendi + "Origin: https://kotu.example\r\n", kUrun)},
      {"resim", istek("GET", kBilgi, kendi + "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Dest: image\r\n")},
      {"HEAD", istek("HEAD", kBilgi, kendi + "Sec-Fetch-Site: same-site\r\n"), true},
      {"silme", istek("DELETE", "/v1/terazi/urunler", kendi + "Origin: null\r\n", R"({"ip":"127.0.0.1"})")},
      {"ön uçuş",
       istek("OPTIONS", "/v1/terazi/urunler",
             kendi + "Origin: https://kotu.example\r\nAccess-Control-Request-Method: POST\r\n")},
      {"bozuk gövde çözülmeden", istek("POST", "/v1/terazi/urunler", kendi + "Origin: https://kotu.example\r\n", "{")},
      {"bilinmeyen yol", istek("GET", "/yok", kendi + "Sec-Fetch-Site: cross-site\r\n")},
      {"temiz olmayan yol", istek("GET", "/v1//terazi/bilgi", kendi + "Sec-Fetch-Site: cross-site\r\n")},
      {"yeniden bağlanan ad",
       istek("POST", "/v1/terazi/urunler",
             "Host: kotu.example:3005\r\nOrigin: http://kotu.example:3005\r\nSec-Fetch-Site: same-origin\r\n", kUrun)},
      {"Host yok (HTTP/1.0)",
       "GET " + std::string(kBilgi) + " HTTP/1.0\r\nConnection: keep-alive\r\nSec-Fetch-Site: none\r\n\r\n"},
      {"ikinci Origin", istek("POST", "/v1/terazi/urunler",
                              kendi + "Origin: http://127.0.0.1:" + std::to_string(sunucu.port()) +
                                  "\r\nOrigin: https://kotu.example\r\n",
                              kUrun)},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TestIstemcisi c(sunucu.port());
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl(d.bas);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 403u);
    EXPECT_EQ(std::string((*y)["Content-Type"]), "application/json; charset=utf-8");
    EXPECT_EQ(y->body(), d.bas ? "" : kRetGovdesi);
    // Holds for HEAD too: the length is that of the body left out.
    EXPECT_EQ(std::string((*y)["Content-Length"]), std::to_string(kRetGovdesi.size()));
    EXPECT_EQ(capraziKaynakBasliklari(*y), std::vector<std::string>{});
    EXPECT_TRUE(y->keep_alive());
  }
  // The client is never reset in the loop, so one call from any case would show here.
  EXPECT_EQ(istemci.cagriSayisi(), 0u);
}

// The body of a refused request is read away like any other's: the next request on the
// connection is served, and a body beyond the limit still closes the connection.
TEST_F(KokenSoketTest, RetSonrasiBaglantiHerYanittakiGibi) {
  const std::string kendi = "Host: 127.0.0.1:" + std::to_string(sunucu.port()) + "\r\n";
  TestIstemcisi c(sunucu.port());
  // A body that reads like a request of its own must not be taken for one.
  const std::string icerdeki = istek("GET", kBilgi, kendi);
  // The length sent covers the whole inner request, so the server can tell where the refused body
  // ends.
  ASSERT_TRUE(c.gonder(istek("POST", "/v1/terazi/urunler", kendi + "Origin: https://kotu.example\r\n", icerdeki)));
  auto ret = c.yanitAl();
  ASSERT_TRUE(ret);
  EXPECT_EQ(ret->result_int(), 403u);
  ASSERT_TRUE(c.gonder(istek("POST", "/v1/terazi/urunler", kendi, kUrun)));
  auto sonraki = c.yanitAl();
  ASSERT_TRUE(sonraki);
  EXPECT_EQ(sonraki->result_int(), 200u);
  // The status alone would not prove the point: had the inner GET been served, it would also give
  // 200, but with the info body instead of this one.
  EXPECT_EQ(sonraki->body(), "{\"basarili\":true,\"islenenKayitSayisi\":1}\n");
  EXPECT_EQ(istemci.cagriSayisi(), 1u);

  TestIstemcisi buyuk(sunucu.port());
  // The announced length is 32 MiB plus one byte (33554432 + 1), yet only "{" is sent. The answer
  // must therefore come from the header alone, without waiting for the rest.
  ASSERT_TRUE(buyuk.gonder("POST /v1/terazi/urunler HTTP/1.1\r\n" + kendi +
                           "Origin: https://kotu.example\r\nContent-Length: 33554433\r\n\r\n{"));
  auto y = buyuk.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 403u);
  EXPECT_EQ(y->body(), kRetGovdesi);
  EXPECT_FALSE(y->keep_alive());
  const auto son = buyuk.sonuBekle(5s);
  // Closing a socket with unread input can reach the peer as a reset instead of an orderly end, so
  // both count as closed.
  EXPECT_TRUE(son == TestIstemcisi::Son::kapandi || son == TestIstemcisi::Son::sifirlandi);
  // Still the one call of the accepted request above.
  EXPECT_EQ(istemci.cagriSayisi(), 1u);
}

TEST_F(KokenSoketTest, TarayiciBasliksizIstekEskisiGibi) {
  struct Durum {
    const char* ad;
    std::string istek;
    unsigned durum;
    std::string_view govde;
    // Calls expected to reach the client: one for a served request, none when the router or the
    // decoder turns it away.
    std::size_t cagri;
  };
  const Durum durumlar[] = {
      {"text/plain gövdeli gönderim",
       istek("POST", "/v1/terazi/urunler", "Host: 127.0.0.1\r\nContent-Type: text/plain\r\n", kUrun), 200,
       "{\"basarili\":true,\"islenenKayitSayisi\":1}\n", 1},
      {"Host yok, HTTP/1.0", "GET /v1/terazi/bilgi?ip=127.0.0.1 HTTP/1.0\r\n\r\n", 200,
       "{\"basarili\":true,\"ozet\":\"özet\",\"hamMetin\":\"ham\"}\n", 1},
      {"OPTIONS 405 kalır", istek("OPTIONS", "/v1/terazi/urunler", "Host: 127.0.0.1\r\n"), 405,
       "Method Not Allowed\n", 0},
      {"bozuk gövde 400", istek("POST", "/v1/terazi/urunler", "Host: 127.0.0.1\r\n", "{"), 400,
       "{\"basarili\":false,\"hataMesaji\":\"geçersiz istek gövdesi\"}\n", 0},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Each case states its own call count, so the count must not carry over.
    istemci.sifirla();
    TestIstemcisi c(sunucu.port());
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), d.durum);
    EXPECT_EQ(test::ayrintisiz(y->body()), d.govde);
    EXPECT_EQ(capraziKaynakBasliklari(*y), std::vector<std::string>{});
    EXPECT_EQ(istemci.cagriSayisi(), d.cagri);
  }
}

// The bridge's own page (as a status page it serves would be) by each name it is reached by.
TEST_F(KokenSoketTest, KendiSayfasininIstegiGecer) {
  const std::string port = std::to_string(sunucu.port());
  std::vector<std::string> makineler = {"127.0.0.1", "localhost", "[::1]"};
  // These names depend on the computer running the test, so the trace below tells which one
  // failed.
  for (const auto& ad : makineAdlari()) makineler.push_back(ad);
  for (const auto& makine : makineler) {
    SCOPED_TRACE(makine);
    istemci.sifirla();
    TestIstemcisi c(sunucu.port());
    ASSERT_TRUE(c.gonder(istek("GET", kBilgi,
                               "Host: " + makine + ":" + port + "\r\nOrigin: http://" + makine + ":" + port +
                                   "\r\nSec-Fetch-Site: same-origin\r\n")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 200u);
    EXPECT_EQ(istemci.cagriSayisi(), 1u);
  }
}

}  // namespace
}  // namespace varnik::test
