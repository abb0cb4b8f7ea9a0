// Who may call the bridge, through the real server and the real API over a counting scale
// client: the name a request calls it by, with and without browser headers and before and
// after an alias is named; the access key on the wire; a named origin's preflight and
// answers.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calisan_sunucu.hpp"
#include "internal/erisim/anahtar_denetimi.hpp"
#include "internal/api/handler.hpp"
#include "internal/api/yanit.hpp"
#include "internal/ortak/makine_adi.hpp"
#include "test_istemcisi.hpp"
#include "tests/api/api_testi.hpp"

namespace varnik::test {
namespace {

constexpr std::string_view kBilgi = "/v1/terazi/bilgi?ip=127.0.0.1&port=4001";
constexpr std::string_view kBilgiGovdesi = "{\"basarili\":true,\"ozet\":\"özet\",\"hamMetin\":\"ham\"}\n";
constexpr std::string_view kBaskaSite =
    "{\"basarili\":false,\"hataMesaji\":\"başka bir siteden gelen istek reddedildi\"}\n";
constexpr const char* kAnahtar = "magaza-anahtari-7f3c9a2e51d4";

using SayanIstemci = KaydedenIstemci;

std::string taninmayan(std::string_view ad) {
  return "{\"basarili\":false,\"hataMesaji\":\"tanınmayan sunucu adı: " + std::string(ad) + "\"}\n";
}

std::optional<test::Yanit> gidipGel(std::uint16_t port, const std::string& istek, bool bas = false) {
  TestIstemcisi c(port);
  if (!c.gonder(istek)) return std::nullopt;
  return c.yanitAl(bas);
}

TEST(ErisimSoket, SunucuAdiHerIstekteDenetlenir) {
  SayanIstemci istemci;
  CalisanSunucu oncesi{api::NewHandler(istemci)};
  erisim::ErisimAyarlari takma;
  takma.izinliAdlar = {"kasa-takma"};
  CalisanSunucu sonrasi{api::NewHandler(istemci, {}, takma)};

  const std::string uzun(100, 'u');
  struct Durum {
    std::string host;     // the Host line's value; empty: no Host (HTTP/1.0)
    bool kendi;           // a name that is this computer's
    bool takmaAd = false; // known only with the alias named
    std::string reddedilenAd = {};
  };
  std::vector<Durum> durumlar = {
      {"127.0.0.1", true},
      {"127.0.0.1:3005", true},
      {"10.1.2.3:3005", true},
      {"[::1]:3005", true},
      {"localhost", true},
      {"LocalHost:3005", true},
      {"", true},
      {"kasa-takma:3005", false, true, "kasa-takma"},
      {"KASA-TAKMA", false, true, "KASA-TAKMA"},
      {"kotu.example:3007", false, false, "kotu.example"},
      {"127.0.0.1.kotu.example", false, false, "127.0.0.1.kotu.example"},
      {"[::1", false, false, "[::1"},
      {"localhost:abc", false, false, "localhost:abc"},
      {uzun, false, false, std::string(64, 'u') + "…"},
  };
  for (const auto& ad : makineAdlari()) durumlar.push_back({ad + ":3005", true});

  for (const auto& d : durumlar) {
    for (const bool tarayici : {false, true}) {
      if (tarayici && d.host.empty()) continue;  // a browser always names the host
      for (CalisanSunucu* s : {&oncesi, &sonrasi}) {
        const bool adiyla = s == &sonrasi;
        SCOPED_TRACE(d.host + (tarayici ? ", tarayıcı başlıklarıyla" : "") + (adiyla ? ", takma ad izinli" : ""));
        istemci.sifirla();
        std::string istek = "GET " + std::string(kBilgi) + (d.host.empty() ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
        if (!d.host.empty()) istek += "Host: " + d.host + "\r\n";
        // The page of the name itself, as a rebinding page would be.
        if (tarayici) istek += "Origin: http://" + d.host + "\r\nSec-Fetch-Site: same-origin\r\n";
        istek += "\r\n";
        const auto y = gidipGel(s->port(), istek);
        ASSERT_TRUE(y);
        const bool gecer = d.kendi || (d.takmaAd && adiyla);
        if (gecer) {
          EXPECT_EQ(y->result_int(), 200u);
          EXPECT_EQ(y->body(), kBilgiGovdesi);
          EXPECT_EQ(istemci.cagriSayisi(), 1u);
          continue;
        }
        EXPECT_EQ(y->result_int(), 403u);
        // With browser headers the cross-site rule speaks first, as it always has.
        EXPECT_EQ(y->body(), tarayici ? std::string(kBaskaSite) : taninmayan(d.reddedilenAd));
        EXPECT_EQ(istemci.cagriSayisi(), 0u);
      }
    }
  }
}

TEST(ErisimSoket, AnahtarTeldeVeOnUcus) {
  SayanIstemci istemci;
  erisim::ErisimAyarlari a;
  a.anahtar = kAnahtar;
  a.izinliKokenler = {"http://localhost:8080"};
  CalisanSunucu sunucu{api::NewHandler(istemci, {}, a)};
  const std::string host = "Host: 127.0.0.1:" + std::to_string(sunucu.port()) + "\r\n";
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})";
  const std::string uzunluk = "Content-Length: " + std::to_string(govde.size()) + "\r\n";

  // Without the key the body is not decoded (it is broken here) and the connection stays.
  TestIstemcisi c(sunucu.port());
  ASSERT_TRUE(c.gonder("POST /v1/terazi/urunler HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\n{"));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 401u);
  EXPECT_EQ(std::string((*y)["WWW-Authenticate"]), "Bearer realm=\"varnik\"");
  EXPECT_EQ(y->body(), "{\"basarili\":false,\"hataMesaji\":\"erişim anahtarı gerekli\"}\n");
  EXPECT_TRUE(y->keep_alive());
  ASSERT_TRUE(c.gonder("POST /v1/terazi/urunler HTTP/1.1\r\n" + host + "Authorization: Bearer " + kAnahtar +
                       "\r\n" + uzunluk + "\r\n" + govde));
  y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 200u);
  EXPECT_EQ(istemci.cagriSayisi(), 1u);

  // The page itself needs no key; the status route does.
  y = gidipGel(sunucu.port(), "GET / HTTP/1.1\r\n" + host + "\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 200u);
  y = gidipGel(sunucu.port(), "HEAD /v1/durum HTTP/1.1\r\n" + host + "\r\n", true);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 401u);
  y = gidipGel(sunucu.port(), "GET /v1/durum HTTP/1.1\r\n" + host + "Authorization: Bearer " + kAnahtar + "\r\n\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 200u);
  EXPECT_NE(y->body().find("\"anahtarGerekli\":true"), std::string::npos) << y->body();
  EXPECT_NE(y->body().find("\"izinliKokenler\":[\"http://localhost:8080\"]"), std::string::npos) << y->body();
  EXPECT_EQ(y->body().find(kAnahtar), std::string::npos);

  // A preflight carries no key and is answered 204 with no body and no length.
  y = gidipGel(sunucu.port(), "OPTIONS /v1/terazi/urunler HTTP/1.1\r\n" + host +
                                  "Origin: http://localhost:8080\r\nSec-Fetch-Site: cross-site\r\n"
                                  "Access-Control-Request-Method: POST\r\n"
                                  "Access-Control-Request-Headers: authorization,content-type\r\n"
                                  "Access-Control-Request-Private-Network: true\r\n\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 204u);
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Origin"]), "http://localhost:8080");
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Methods"]), "DELETE, POST");
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Headers"]), "Content-Type, Authorization");
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Private-Network"]), "true");
  EXPECT_EQ(std::string((*y)["Access-Control-Max-Age"]), "600");
  EXPECT_EQ(y->count("Content-Length"), 0u);
  EXPECT_EQ(y->body(), "");

  // The request that follows it: the deferred work's answer carries the origin too.
  y = gidipGel(sunucu.port(), "POST /v1/terazi/urunler HTTP/1.1\r\n" + host +
                                  "Origin: http://localhost:8080\r\nSec-Fetch-Site: cross-site\r\n"
                                  "Content-Type: application/json\r\nAuthorization: Bearer " +
                                  kAnahtar + "\r\n" + uzunluk + "\r\n" + govde);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 200u);
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Origin"]), "http://localhost:8080");
  EXPECT_EQ(std::string((*y)["Vary"]), "Origin");
  EXPECT_EQ(istemci.cagriSayisi(), 2u);

  // An error answer to the named origin carries the origin too, so its page can read it.
  y = gidipGel(sunucu.port(), "GET /v1/durum HTTP/1.1\r\n" + host + "Origin: http://localhost:8080\r\n\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 401u);
  EXPECT_EQ(std::string((*y)["Access-Control-Allow-Origin"]), "http://localhost:8080");
}

// A program that guesses beside the key's owner on the same PC, or over many loopback
// addresses, never keeps the owner out, and only a bounded number of its guesses is
// answered as wrong at all.
TEST(ErisimSoket, HataliAnahtarlarSinirlanirDogruAnahtarHepGecer) {
  SayanIstemci istemci;
  erisim::ErisimAyarlari a;
  a.anahtar = kAnahtar;
  CalisanSunucu sunucu{api::NewHandler(istemci, {}, a)};
  auto istek = [&](std::string_view anahtar) {
    return "GET " + std::string(kBilgi) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           std::string(anahtar) + "\r\n\r\n";
  };
  auto durumu = [&](TestIstemcisi& c, std::string_view anahtar) -> unsigned {
    if (!c.gonder(istek(anahtar))) return 0;
    const auto y = c.yanitAl();
    if (!y) return 0;
    if (y->result_int() == 429) {
      EXPECT_FALSE(std::string((*y)["Retry-After"]).empty());
    }
    return y->result_int();
  };

  TestIstemcisi yerel(sunucu.port());
  for (int i = 0; i < 10; ++i) ASSERT_EQ(durumu(yerel, "yanlis-anahtar-" + std::to_string(i)), 401u);
  EXPECT_EQ(durumu(yerel, "yanlis-anahtar-10"), 429u);
  EXPECT_EQ(durumu(yerel, kAnahtar), 200u);

  std::map<unsigned, std::size_t> sayilar;
  for (int adres = 0; adres < 250; ++adres) {
    TestIstemcisi c(sunucu.port(), "127.0.0.1", "127.0." + std::to_string(1 + adres / 200) + "." + std::to_string(1 + adres % 200));
    ASSERT_TRUE(c.bagli()) << adres;
    for (int i = 0; i < 10; ++i) ++sayilar[durumu(c, "yanlis-" + std::to_string(adres * 10 + i))];
  }
  EXPECT_EQ(sayilar[401] + sayilar[429], 2500u);
  // One minute's budget, or two when the run crosses a minute's end.
  EXPECT_LE(sayilar[401], 2 * erisim::AnahtarDenetimi::kGenelSinir);
  EXPECT_GE(sayilar[429], 2000u);
  istemci.sifirla();
  EXPECT_EQ(durumu(yerel, kAnahtar), 200u);
  TestIstemcisi uzak(sunucu.port(), "127.0.0.1", "127.0.1.7");
  EXPECT_EQ(durumu(uzak, kAnahtar), 200u);
  EXPECT_EQ(istemci.cagriSayisi(), 2u);
}

// The HTTP edges as the program answers them: the server's own refusals in the API's JSON,
// each once and nothing after it; the Host an HTTP/1.1 request must carry and the one an
// absolute-form target names; a navigation to the page from another site, and to a
// scale route.
TEST(ErisimSoket, HttpKenarlari) {
  SayanIstemci istemci;
  auto ayarlar = yerelAyarlar();
  ayarlar.sunucuReddi = &api::yazSunucuReddi;
  CalisanSunucu sunucu{api::NewHandler(istemci), ayarlar};
  const std::string gizli = "GET " + std::string(kBilgi) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Durum {
    const char* ad;
    std::string istek;
    unsigned durum;
    std::string govdeBasi;  // the body's beginning
    bool kapanir;
  };
  const std::string gecersiz = "{\"basarili\":false,\"hataMesaji\":\"geçersiz HTTP isteği\",\"ayrinti\":\"";
  const std::string gezinti = "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n";
  const Durum durumlar[] = {
      {"xchunked", "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: xchunked\r\n\r\n" + gizli,
       400, gecersiz + "Transfer-Encoding chunked ile bitmiyor: xchunked\"}\n", true},
      {"chunked, identity",
       "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + gizli, 400,
       gecersiz + "Transfer-Encoding chunked ile bitmiyor: chunked, identity\"}\n", true},
      {"gzip", "DELETE /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip\r\n\r\n" + gizli, 400,
       gecersiz + "Transfer-Encoding chunked ile bitmiyor: gzip\"}\n", true},
      {"70000 baytlık alan",
       "GET " + std::string(kBilgi) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Uzun: " + std::string(70000, 'u') + "\r\n\r\n",
       431,
       "{\"basarili\":false,\"hataMesaji\":\"istek başlıkları çok büyük\",\"ayrinti\":\"istek satırı ve başlıklar birlikte "
       "65536 baytı aşıyor\"}\n",
       true},
      {"Idempotency-Key içinde 0x01",
       "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nPrefer: respond-async\r\nIdempotency-Key: a\x01"
       "b\r\nContent-Length: 2\r\n\r\n{}",
       400, gecersiz + "başlık değerinde izin verilmeyen karakter (denetim karakteri ya da NUL)\"}\n", true},
      {"HTTP/1.1 Host'suz", "GET " + std::string(kBilgi) + " HTTP/1.1\r\n\r\n", 400,
       gecersiz + "HTTP/1.1 isteğinde Host başlığı yok\"}\n", true},
      {"HTTP/1.0 Host'suz", "GET " + std::string(kBilgi) + " HTTP/1.0\r\n\r\n", 200, std::string(kBilgiGovdesi), true},
      {"mutlak hedef, bilinmeyen ad",
       "GET http://kotu.example/v1/terazi/bilgi?ip=127.0.0.1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 403,
       taninmayan("kotu.example"), false},
      {"mutlak hedef, bu makine",
       "GET http://127.0.0.1" + std::string(kBilgi) + " HTTP/1.1\r\nHost: kotu.example\r\n\r\n", 200,
       std::string(kBilgiGovdesi), false},
      {"başka siteden sayfaya gezinti", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + gezinti + "\r\n", 200, "<!doctype html>",
       false},
      {"başka siteden teraziye gezinti", "GET " + std::string(kBilgi) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + gezinti + "\r\n",
       403, std::string(kBaskaSite), false},
      {"başka siteden çerçevede sayfa",
       "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n"
       "Sec-Fetch-Dest: iframe\r\n\r\n",
       403, std::string(kBaskaSite), false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    istemci.sifirla();
    TestIstemcisi c(sunucu.port());
    ASSERT_TRUE(c.gonder(d.istek));
    const auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), d.durum);
    const std::string govde = y->body();
    EXPECT_EQ(govde.substr(0, d.govdeBasi.size()), d.govdeBasi);
    if (d.durum >= 400) {
      EXPECT_EQ(std::string((*y)["Content-Type"]), "application/json; charset=utf-8");
    }
    if (d.kapanir) {
      // One answer, and what followed the refused request was never served.
      EXPECT_EQ(c.sonuBekle(), TestIstemcisi::Son::kapandi);
    }
    EXPECT_EQ(istemci.cagriSayisi(), d.durum == 200 && d.govdeBasi == kBilgiGovdesi ? 1u : 0u);
  }
}

}  // namespace
}  // namespace varnik::test
