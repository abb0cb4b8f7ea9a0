// Who may call the bridge, through the real server and the real API over a counting scale
// client: the name a request calls it by, with and without browser headers and before and
// after an alias is named; the access key on the wire; a named origin's preflight and
// answers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "calisan_sunucu.hpp"
#include "internal/api/handler.hpp"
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

}  // namespace
}  // namespace varnik::test
