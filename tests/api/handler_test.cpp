/*
 * Drives the router made by NewHandler directly, without a server, against a client that records
 * its calls. A request ends in one of two ways: an HttpYanit made at once by routing or
 * validation, or an ErtelenmisIs that has to be run before the client is reached. The fixture's
 * two helpers each insist on one of these outcomes and on an empty call list beforehand, so tests
 * that run deferred work in a loop clear the list for each row. The tests go from routing through
 * validation and result mapping to deadlines, cancellation and the lifetime of deferred work.
 */
#include "internal/api/handler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/api/api_testi.hpp"

#include "tests/api/sikistirma.hpp"
#include "tests/ayrintisiz.hpp"

namespace varnik::api {
namespace {

using namespace std::chrono_literals;
using http::ErtelenmisIs;
using http::HttpIstek;
using http::HttpYanit;
using http::Yonlendirici;
using test::baslik;
using test::KaydedenIstemci;
using test::yonlendir;

// Gives each test its own recording client and a router built on it. gtest makes a new fixture
// object per test, so calls and preset answers do not carry over from one test to the next, though
// they do between the rows of one table.
class HandlerTest : public testing::Test {
 protected:
  // An answer made at once; the scale client must not have been asked.
  HttpYanit hemen(std::string yontem, std::string hedef, std::string govde = {}) {
    // The expectations below are non-fatal, so a wrongly deferred request is reported here and the
    // caller then gets an empty HttpYanit to compare, instead of std::get throwing.
    auto y = yonlendir(router, std::move(yontem), std::move(hedef), std::move(govde));
    EXPECT_TRUE(std::holds_alternative<HttpYanit>(y)) << "the scale work was deferred";
    // Looks at the whole call list, not just this request: a test that has already run deferred
    // work must call sifirla() before using this helper.
    EXPECT_TRUE(istemci.cagrilar().empty());
    if (auto* yanit = std::get_if<HttpYanit>(&y)) return *yanit;
    return {};
  }

  // The deferred work, run the way the server runs it.
  HttpYanit ertelenmis(std::string yontem, std::string hedef, std::string govde = {},
                       const Baglam& istekBaglami = Baglam()) {
    auto y = yonlendir(router, std::move(yontem), std::move(hedef), std::move(govde));
    auto* is = std::get_if<ErtelenmisIs>(&y);
    if (is == nullptr) {
      // Reading HttpYanit here is fine because the work was not found in the variant, and the
      // answer's body tells which rule stopped the request.
      ADD_FAILURE() << "answered at once: " << std::get<HttpYanit>(y).govde;
      return {};
    }
    // Checked between routing and running the work, which proves that routing alone does not reach
    // the scale. It also means a second use within one test needs sifirla() first.
    EXPECT_TRUE(istemci.cagrilar().empty()) << "the scale client was called before the work ran";
    // The context given here is the request's own; the tests of the deadline pass one in to see
    // how the handler narrows it.
    return (*is)(istekBaglami);
  }

  // Must stay declared before router: members are initialised in this order, and NewHandler takes
  // the client. Destruction runs in reverse, so the router goes before the client it was built on.
  KaydedenIstemci istemci;
  Yonlendirici router = NewHandler(istemci);
};

// Plain text with a newline at the end, unlike the JSON answers that the routes themselves give.
constexpr const char* kBulunamadi = "404 page not found\n";
constexpr const char* kIzinYok = "Method Not Allowed\n";

// Unknown paths give 404, while a known path with a wrong method gives 405 and names the permitted
// ones. Matching is exact: a trailing slash, upper-case letters, an encoded slash or a broken
// escape all miss the route, and a lower-case "post" is not POST. POST to "/" gets 405 rather than
// 404, so the root is a route of its own.
TEST_F(HandlerTest, YonlendiricininKendiCevaplari) {
  const struct {
    const char* yontem;
    const char* hedef;
    unsigned durum;
    const char* govde;
    const char* izin;  // Allow header
  } durumlar[] = {
      {"GET", "/v1/terazi/urunler", 405, kIzinYok, "DELETE, POST"},
      {"PUT", "/v1/terazi/urunler?ip=127.0.0.1", 405, kIzinYok, "DELETE, POST"},
      {"HEAD", "/v1/terazi/urunler", 405, kIzinYok, "DELETE, POST"},
      {"post", "/v1/terazi/urunler", 405, kIzinYok, "DELETE, POST"},
      {"POST", "/v1/terazi/bilgi", 405, kIzinYok, "GET, HEAD"},
      {"DELETE", "/v1/terazi/bilgi", 405, kIzinYok, "GET, HEAD"},
      {"OPTIONS", "/v1/terazi/bilgi", 405, kIzinYok, "GET, HEAD"},
      {"GET", "/v1/terazi/bilgi/", 404, kBulunamadi, "<yok>"},
      {"POST", "/v1/terazi/urunler/", 404, kBulunamadi, "<yok>"},
      {"GET", "/v1/terazi", 404, kBulunamadi, "<yok>"},
      {"POST", "/", 405, kIzinYok, "GET, HEAD"},
      {"GET", "/index.html", 404, kBulunamadi, "<yok>"},
      {"GET", "/V1/TERAZI/BILGI", 404, kBulunamadi, "<yok>"},
      {"GET", "/v1/terazi/bilgix", 404, kBulunamadi, "<yok>"},
      {"GET", "/v1%2Fterazi/bilgi", 404, kBulunamadi, "<yok>"},
      {"GET", "/v1/terazi/bilgi%", 404, kBulunamadi, "<yok>"},
      {"OPTIONS", "*", 404, kBulunamadi, "<yok>"},
      {"GET", "", 404, kBulunamadi, "<yok>"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.hedef);
    const HttpYanit y = hemen(d.yontem, d.hedef);
    EXPECT_EQ(y.durum, d.durum);
    EXPECT_EQ(y.govde, d.govde);
    EXPECT_EQ(baslik(y, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(baslik(y, "X-Content-Type-Options"), "nosniff");
    // baslik returns "<yok>" for a missing header, so the 404 rows assert that Allow is absent,
    // not merely that its value differs.
    EXPECT_EQ(baslik(y, "Allow"), d.izin);
  }
}

// The path is cleaned and the query carried over untouched. In
// "/v1/terazi/%2e%2E/terazi/bilgi?a=%20" the encoded dots are read as "..", which drops the
// "terazi" before them and leaves "/v1/terazi/bilgi", while "%20" in the query stays encoded. A
// trailing slash survives the cleaning, even though the routes here do not match with one.
TEST_F(HandlerTest, TemizOlmayanYolYonlendirilir) {
  // GET and HEAD keep the 301; any other method gets 308, which tells the client to send
  // the same method and body again instead of turning the send into a GET.
  const struct {
    const char* yontem;
    const char* hedef;
    // Expected Location, or "<temiz>" for a row that must reach its route instead.
    const char* konum;
    // The 0 of the "<temiz>" row is a filler; that row leaves the loop before the status is
    // compared.
    unsigned durum;
  } durumlar[] = {
      {"GET", "//v1/terazi/bilgi?ip=127.0.0.1&port=80", "/v1/terazi/bilgi?ip=127.0.0.1&port=80", 301},
      {"HEAD", "//v1/terazi/bilgi", "/v1/terazi/bilgi", 301},
      {"GET", "/v1/./terazi/bilgi", "/v1/terazi/bilgi", 301},
      {"GET", "/v1/terazi/bilgi?", "<temiz>", 0},
      {"POST", "//v1/terazi/urunler", "/v1/terazi/urunler", 308},
      {"POST", "/v1/terazi/x/../urunler", "/v1/terazi/urunler", 308},
      {"DELETE", "/v1/terazi//urunler/", "/v1/terazi/urunler/", 308},
      {"DELETE", "//v1/terazi/urunler", "/v1/terazi/urunler", 308},
      {"GET", "/v1/terazi/%2e%2E/terazi/bilgi?a=%20", "/v1/terazi/bilgi?a=%20", 301},
      {"PUT", "/yok//yol", "/yok/yol", 308},  // also for a path that matches no route
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.hedef);
    if (std::string_view(d.konum) == "<temiz>") {
      // A bare "?" leaves the path clean: routed, not redirected.
      EXPECT_TRUE(std::holds_alternative<HttpYanit>(yonlendir(router, d.yontem, d.hedef)));
      continue;
    }
    const HttpYanit y = hemen(d.yontem, d.hedef);
    EXPECT_EQ(y.durum, d.durum);
    EXPECT_EQ(baslik(y, "Location"), d.konum);
    // The body text follows the status, so the table needs no column for it.
    EXPECT_EQ(y.govde, d.durum == 301 ? "Moved Permanently\n" : "Permanent Redirect\n");
  }
}

// Every case is refused by validation: the fixture's recording client is never called,
// and no connection is made for any address here.
TEST_F(HandlerTest, BilgiDogrulamasi) {
  // Faults in the query do not get an error of their own: a pair with a bad escape ("ip=%zz") or
  // with a semicolon in it is dropped, so the address then counts as missing. An empty port counts
  // as not given, while "abc" and 70000 both get the range message.
  const struct {
    const char* hedef;
    const char* govde;
  } durumlar[] = {
      // The port defaults to 4001, then the address is missing.
      {"/v1/terazi/bilgi", R"({"basarili":false,"hataMesaji":"ip zorunlu"})"},
      {"/v1/terazi/bilgi?port=", R"({"basarili":false,"hataMesaji":"ip zorunlu"})"},
      // The port is tested before the address on this route.
      {"/v1/terazi/bilgi?port=70000", R"({"basarili":false,"hataMesaji":"port 1 ile 65535 arasında olmalı"})"},
      {"/v1/terazi/bilgi?ip=::1&port=abc", R"({"basarili":false,"hataMesaji":"port 1 ile 65535 arasında olmalı"})"},
      {"/v1/terazi/bilgi?ip=::1", R"({"basarili":false,"hataMesaji":"geçerli bir IPv4 adresi gerekli"})"},
      // Refused by validation (leading zeros): answered at once, the recording client
      // never called (hemen checks both), so nothing connects to it.
      {"/v1/terazi/bilgi?ip=192.168.001.010", R"({"basarili":false,"hataMesaji":"geçerli bir IPv4 adresi gerekli"})"},
      {"/v1/terazi/bilgi?ip=127.0.0.1;port=80", R"({"basarili":false,"hataMesaji":"ip zorunlu"})"},
      {"/v1/terazi/bilgi?ip=%zz", R"({"basarili":false,"hataMesaji":"ip zorunlu"})"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.hedef);
    const HttpYanit y = hemen("GET", d.hedef);
    EXPECT_EQ(y.durum, 400u);
    // The JSON answers end in a newline, which the table leaves out to keep its rows readable.
    EXPECT_EQ(y.govde, std::string(d.govde) + "\n");
    EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
  }
}

TEST_F(HandlerTest, BilgiIstemciyeKanonikAdresiVerir) {
  const struct {
    const char* hedef;
    const char* ip;
    int port;
  } durumlar[] = {
      {"/v1/terazi/bilgi?ip=127.0.0.1", "127.0.0.1", 4001},
      {"/v1/terazi/bilgi?ip=+127.0.0.2+&port=%2B80", "127.0.0.2", 80},
      {"/v1/terazi/bilgi?port=0&ip=%3A%3Affff%3A7f00%3A3", "127.0.0.3", 4001},
      {"/v1/terazi/bilgi?ip=%zz&ip=127.0.0.4&ip=127.0.0.5&port=65535", "127.0.0.4", 65535},
      {"/v1/terazi/%62ilgi?ip=127.0.0.6", "127.0.0.6", 4001},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.hedef);
    // Needed on each pass: ertelenmis expects an empty list before the work runs, and the size
    // check below expects this row's single call.
    istemci.sifirla();
    const HttpYanit y = ertelenmis("GET", d.hedef);
    EXPECT_EQ(y.durum, 200u);
    const auto c = istemci.cagrilar();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].islem, "BilgiAl");
    EXPECT_EQ(c[0].ip, d.ip);
    EXPECT_EQ(c[0].port, d.port);
  }
}

// Three outcomes map to three statuses: a successful record to 200, a record that reports failure
// to 502, and an error in place of a record to 503. Empty texts are left out of the JSON, and a
// failure message of nothing but white space is replaced by the general one.
TEST_F(HandlerTest, BilgiSonuclari) {
  const struct {
    // Holds either the record or the error the client returns; hataDon makes the error case.
    Sonuclu<model::Bilgi> bilgi;
    unsigned durum;
    const char* govde;
  } durumlar[] = {
      // A success never carries the record's message...
      {model::Bilgi{true, "yok sayılır", "Ö", "H\n"}, 200,
       R"({"basarili":true,"ozet":"Ö","hamMetin":"H\n"})"},
      {model::Bilgi{true, "", "", ""}, 200, R"({"basarili":true})"},
      // ...and a failure never carries the summary or the raw text.
      {model::Bilgi{false, "bağlantı koptu", "Ö", "H"}, 502,
       R"({"basarili":false,"hataMesaji":"bağlantı koptu"})"},
      {model::Bilgi{false, " \t", "Ö", ""}, 502,
       R"({"basarili":false,"hataMesaji":"terazi işlemi başarısız"})"},
      {hataDon(Hata("context deadline exceeded")), 503,
       R"({"basarili":false,"hataMesaji":"servis hazır değil: context deadline exceeded"})"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    istemci.sifirla();
    // Can be changed after the router was built, because the client reads this field when it is
    // called.
    istemci.bilgiSonucu = d.bilgi;
    const HttpYanit y = ertelenmis("GET", "/v1/terazi/bilgi?ip=127.0.0.1");
    EXPECT_EQ(y.durum, d.durum);
    EXPECT_EQ(y.govde, std::string(d.govde) + "\n");
    EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
  }
}

// HEAD is not a shortcut: it asks the scale just as GET does, and the handler leaves the body on
// the answer.
TEST_F(HandlerTest, HeadBilgiyiTamCalistirir) {
  const HttpYanit y = ertelenmis("HEAD", "/v1/terazi/bilgi?ip=127.0.0.1");
  EXPECT_EQ(y.durum, 200u);
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"ozet\":\"özet\",\"hamMetin\":\"ham\"}\n");
  ASSERT_EQ(istemci.cagrilar().size(), 1u);
  EXPECT_EQ(istemci.cagrilar()[0].islem, "BilgiAl");
}

// The rows fix which fault is reported when a request has several. A body that cannot be decoded
// comes first, then the address and port, then an empty list, then the first failing product by
// its position. So a bad port with an empty list gets the port message, and two bad products get
// the message of the earlier one.
TEST_F(HandlerTest, GonderDogrulamasi) {
  // Indexes in messages count from zero, so the third product is urunler[2]. Its two spaces count
  // as no PLU number.
  const std::string ucuncuPluBos =
      R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2"},{"pluNo":"  "}]})";
  const struct {
    std::string govde;
    const char* mesaj;
  } durumlar[] = {
      {"", "geçersiz istek gövdesi"},
      {"   ", "geçersiz istek gövdesi"},
      {"{}x", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","port":"4001","urunler":[{"pluNo":"1"}]})", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":1}]})", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","fiyat":"12,5"}]})", "geçersiz istek gövdesi"},
      {"null", "ip zorunlu"},
      {"{}", "ip zorunlu"},
      // The address comes before the empty list.
      {R"({"ip":"::1","urunler":[]})", "geçerli bir IPv4 adresi gerekli"},
      {R"({"ip":"127.0.0.1","port":70000,"urunler":[]})", "port 1 ile 65535 arasında olmalı"},
      {R"({"ip":"127.0.0.1","port":-1,"urunler":[{"pluNo":"1"}]})", "port 1 ile 65535 arasında olmalı"},
      {R"({"ip":"127.0.0.1","urunler":[]})", "gönderilecek ürün listesi boş"},
      {R"({"ip":"127.0.0.1","urunler":null})", "gönderilecek ürün listesi boş"},
      {R"({"ip":"127.0.0.1"})", "gönderilecek ürün listesi boş"},
      {ucuncuPluBos, "urunler[2]: pluNo zorunlu"},
      {R"({"ip":"127.0.0.1","urunler":[null]})", "urunler[0]: pluNo zorunlu"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","fiyat":1e400},{"pluNo":" "}]})",
       "urunler[0]: fiyat geçersiz"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2","fiyat":"-1e400"}]})",
       "urunler[1]: fiyat geçersiz"},
      // The body is read again from the start after a number beyond a double: the products
      // read before that point are not counted twice.
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2","fiyat":1e400}]})",
       "urunler[1]: fiyat geçersiz"},
      // Products are prepared while the body is read, but a fault of the body after a
      // failing product still wins, and so does every address fault, "ip" coming last.
      {R"({"ip":"127.0.0.1","urunler":[{},{"pluNo":1}]})", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","urunler":[{},{"pluNo":"1"},]})", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":" "}]} x)", "geçersiz istek gövdesi"},
      {"{\"ip\":\"127.0.0.1\",\"urunler\":[null,{\"ad\":\"\xFF\"}]}", "geçersiz istek gövdesi"},
      {R"({"ip":"127.0.0.1","urunler":[{},{"fiyat":"12,5"}]})", "geçersiz istek gövdesi"},
      {R"({"urunler":[{}]})", "ip zorunlu"},
      {R"({"urunler":[{"pluNo":"1"},{}],"ip":"::1"})", "geçerli bir IPv4 adresi gerekli"},
      {R"({"urunler":[null],"port":70000,"ip":"127.0.0.1"})", "port 1 ile 65535 arasında olmalı"},
      // A repeated "urunler" replaces the list, a failure in it included.
      {R"({"ip":"127.0.0.1","urunler":[{}],"urunler":[]})", "gönderilecek ürün listesi boş"},
      {R"({"ip":"127.0.0.1","urunler":[{}],"urunler":null})", "gönderilecek ürün listesi boş"},
      {R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}],"URUNLER":[{"pluNo":"2"},{}]})",
       "urunler[1]: pluNo zorunlu"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    const HttpYanit y = hemen("POST", "/v1/terazi/urunler", d.govde);
    EXPECT_EQ(y.durum, 400u);
    // The rows list just the main message; the wording of the extra reason is checked by
    // GovdeHatalarininYanitlari.
    EXPECT_EQ(test::ayrintisiz(y.govde), std::string(R"({"basarili":false,"hataMesaji":")") + d.mesaj + "\"}\n");
    // The reason must be there for a body that could not be decoded and absent for one that was
    // decoded and then refused, which keeps the two kinds of 400 apart.
    EXPECT_EQ(test::ayrintiVar(y.govde), std::string_view(d.mesaj) == "geçersiz istek gövdesi");
    EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
  }
}

// A send body of `adet` empty products between `once` and `sonra`.
std::string bosUrunler(std::string_view once, std::size_t adet, std::string_view sonra) {
  std::string govde(once);
  // Room for the whole body in one allocation. The first element takes two characters and later
  // ones three, so for two elements "{},{}" needs 5 of the 6 reserved for them.
  govde.reserve(once.size() + 3 * adet + sonra.size());
  // The comma goes before an element, not after it. A caller that adds its own element behind the
  // run therefore starts `sonra` with a comma, and one that puts an element in front ends `once`
  // with one.
  for (std::size_t i = 0; i < adet; ++i) govde += i == 0 ? "{}" : ",{}";
  govde += sonra;
  return govde;
}

TEST_F(HandlerTest, GonderCokSayidaBosUrun) {
  // Some 1.5 million elements in less than 5 MB: each is prepared and let go as it is
  // read, so the first failure is answered however many follow it.
  constexpr std::size_t kAdet = 1'500'000;
  // In the second row a valid product takes index 0, so the first empty one is reported at index
  // 1. The later rows put the deciding part behind the long run, which shows that reading does not
  // stop at the first failing product.
  const struct {
    std::string govde;
    const char* mesaj;
  } durumlar[] = {
      {bosUrunler(R"({"ip":"127.0.0.1","urunler":[)", kAdet, "]}"), "urunler[0]: pluNo zorunlu"},
      {bosUrunler(R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},)", kAdet, "]}"),
       "urunler[1]: pluNo zorunlu"},
      // Every element is still checked after the failure: the last one is of the wrong kind.
      {bosUrunler(R"({"ip":"127.0.0.1","urunler":[)", kAdet, R"(,{"pluNo":1}]})"), "geçersiz istek gövdesi"},
      {bosUrunler(R"({"urunler":[)", kAdet, R"(],"ip":"::1"})"), "geçerli bir IPv4 adresi gerekli"},
      // The last list wins even after a long failing one.
      {bosUrunler(R"({"ip":"127.0.0.1","urunler":[)", kAdet, R"(],"urunler":[]})"),
       "gönderilecek ürün listesi boş"},
  };
  for (const auto& d : durumlar) {
    // The bodies run to megabytes, so the trace shows their last 40 characters. A row with a body
    // shorter than that would make the subtraction wrap and substr throw.
    SCOPED_TRACE(d.govde.substr(d.govde.size() - 40));
    const HttpYanit y = hemen("POST", "/v1/terazi/urunler", d.govde);
    EXPECT_EQ(y.durum, 400u);
    EXPECT_EQ(test::ayrintisiz(y.govde), std::string(R"({"basarili":false,"hataMesaji":")") + d.mesaj + "\"}\n");
  }
}

TEST_F(HandlerTest, GonderSonUrunListesiniVerir) {
  // The failing first list is void once another takes its place.
  const HttpYanit y = ertelenmis("POST", "/v1/terazi/urunler",
                                 R"({"urunler":[{"pluNo":"1"},{}],"ip":"127.0.0.1",)"
                                 R"("urunler":[{"pluNo":"2"},null,{"pluNo":"3"}],"urunler":[{"pluNo":"4"},{"pluNo":"5"}]})");
  // The body has three lists. The first fails at its empty product and the second at its null, yet
  // the request is accepted because the third, with PLU 4 and 5, is the one that counts.
  EXPECT_EQ(y.durum, 200u);
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  // Two products, not a merge: nothing from the replaced lists may be left over, including PLU 1,
  // 2 and 3, which were valid by themselves.
  ASSERT_EQ(c[0].urunler.size(), 2u);
  EXPECT_EQ(c[0].urunler[0].PluNo, "4");
  EXPECT_EQ(c[0].urunler[1].PluNo, "5");
}

TEST_F(HandlerTest, GonderAsiriBuyukGovde) {
  // The last value marks the body as over the size limit. The body given is short and valid, so
  // the refusal can come from that mark alone. The request is built by hand because yonlendir does
  // not set it.
  HttpIstek istek{"POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})", true};
  const auto y = router(istek);
  ASSERT_TRUE(std::holds_alternative<HttpYanit>(y));
  EXPECT_EQ(std::get<HttpYanit>(y).durum, 400u);
  EXPECT_EQ(std::get<HttpYanit>(y).govde,
            "{\"basarili\":false,\"hataMesaji\":\"istek gövdesi çok büyük\",\"ayrinti\":\"gövde 32 MiB sınırını aşıyor\"}\n");
  EXPECT_TRUE(istemci.cagrilar().empty());
}

TEST_F(HandlerTest, GonderHazirlanmisUrunleriSirasiylaVerir) {
  // Only validated: the fixture's router has no deliveries (so no probe of the scale) and
  // its recording client makes no connection; the address is only compared.
  istemci.sonuc = model::Sonuc{true, "yok sayılır", 2};
  const HttpYanit y = ertelenmis("POST", "/v1/terazi/urunler", R"({
    "ip":" ::ffff:192.168.1.10 ",
    "urunler":[
      {"pluNo":" 10 ","ad":" Ayran ","fiyat":"2.675","birimNo":1,"etiketFormatNo":0},
      {"pluNo":"11","fiyat":7,"etiketFlag":"  "}]})");
  EXPECT_EQ(y.durum, 200u);
  // The count is the one set in istemci.sonuc, and that record's message is left out because the
  // operation succeeded.
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":2}\n");

  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].islem, "UrunGonder");
  // The spaces and the "::ffff:" prefix are both gone by the time the client is called.
  EXPECT_EQ(c[0].ip, "192.168.1.10");
  EXPECT_EQ(c[0].port, 4001);
  ASSERT_EQ(c[0].urunler.size(), 2u);
  EXPECT_EQ(c[0].urunler[0].PluNo, "10");
  // Unlike the PLU number, the name is passed on with its spaces.
  EXPECT_EQ(c[0].urunler[0].Ad, " Ayran ");
  // 2.675 has no exact double; the nearest one lies slightly below it, so two decimals give 2.67
  // and not 2.68.
  EXPECT_EQ(c[0].urunler[0].Fiyat, "2.67");
  EXPECT_EQ(c[0].urunler[0].BirimNo, 1);
  // No flag was sent for this product, whose unit is 1. The second product sent a blank flag,
  // which counts as not sent, and with its unit of 3 it gets "27".
  EXPECT_EQ(c[0].urunler[0].EtiketFlag, "28");
  // An explicit 0 must stay distinct from a missing value, which is why the field is optional: the
  // second product, which leaves it out, has none.
  ASSERT_TRUE(c[0].urunler[0].EtiketFormatNo.has_value());
  EXPECT_EQ(*c[0].urunler[0].EtiketFormatNo, 0);
  EXPECT_EQ(c[0].urunler[1].PluNo, "11");
  EXPECT_EQ(c[0].urunler[1].Fiyat, "7.00");
  // The unit used when the product does not give one.
  EXPECT_EQ(c[0].urunler[1].BirimNo, 3);
  EXPECT_EQ(c[0].urunler[1].EtiketFlag, "27");
  EXPECT_FALSE(c[0].urunler[1].EtiketFormatNo.has_value());
}

// Sending and deleting share one mapping from the client's result to the answer. As with a query,
// success gives 200, a reported failure 502 and an error 503, but here a record's count is in the
// body even when it is 0 or the operation failed. A no-break space ("\xC2\xA0") counts as a blank
// message, while a real message keeps its outer spaces.
TEST_F(HandlerTest, GonderVeSilSonuclari) {
  const struct {
    Sonuclu<model::Sonuc> sonuc;
    unsigned durum;
    const char* govde;
  } durumlar[] = {
      {model::Sonuc{true, "", 3}, 200, R"({"basarili":true,"islenenKayitSayisi":3})"},
      {model::Sonuc{true, "not", 0}, 200, R"({"basarili":true,"islenenKayitSayisi":0})"},
      {model::Sonuc{false, "", 0}, 502,
       R"({"basarili":false,"hataMesaji":"terazi işlemi başarısız","islenenKayitSayisi":0})"},
      {model::Sonuc{false, "\xC2\xA0", 1}, 502,
       R"({"basarili":false,"hataMesaji":"terazi işlemi başarısız","islenenKayitSayisi":1})"},
      // The scale's reason goes out as it came, spaces and markup included.
      {model::Sonuc{false, " <kağıt> & bitti ", 0}, 502,
       R"({"basarili":false,"hataMesaji":" <kağıt> & bitti ","islenenKayitSayisi":0})"},
      {hataDon(Hata::sar("görev oluşturulamadı", Hata("erişim engellendi"))), 503,
       R"({"basarili":false,"hataMesaji":"servis hazır değil: görev oluşturulamadı: erişim engellendi"})"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    // One body serves both methods, because a delete does not look at the products in it.
    for (const char* yontem : {"POST", "DELETE"}) {
      SCOPED_TRACE(yontem);
      // Cleared per method, not per row, since each pass of the inner loop makes a call of its
      // own.
      istemci.sifirla();
      // A fixed record replaces the client's default of counting the products, so the first row
      // answers 3 although one product is sent: the handler reports the client's count, not its
      // own.
      istemci.sonuc = d.sonuc;
      const HttpYanit y = ertelenmis(yontem, "/v1/terazi/urunler",
                                     R"({"ip":"127.0.0.1","port":5,"urunler":[{"pluNo":"1"}]})");
      EXPECT_EQ(y.durum, d.durum);
      EXPECT_EQ(y.govde, std::string(d.govde) + "\n");
      EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
      const auto c = istemci.cagrilar();
      ASSERT_EQ(c.size(), 1u);
      EXPECT_EQ(c[0].islem, std::string_view(yontem) == "POST" ? "UrunGonder" : "TumunuSil");
      // A port given in the body must reach the client in place of the default 4001.
      EXPECT_EQ(c[0].port, 5);
    }
  }
}

TEST_F(HandlerTest, SilDogrulamasi) {
  // An empty body is a decoding fault, while "{}" and "null" decode to a request without an
  // address and so get the address message. There is no row about products, as a delete has no
  // rules for them.
  const struct {
    const char* govde;
    const char* mesaj;
  } durumlar[] = {
      {"", "geçersiz istek gövdesi"},
      {"{}", "ip zorunlu"},
      {"null", "ip zorunlu"},
      {R"({"ip":"127.0.0.1","port":65536})", "port 1 ile 65535 arasında olmalı"},
      {R"({"ip":"127.0.0.1","port":"80"})", "geçersiz istek gövdesi"},
      {R"({"ip":"1.2.3.4.5"})", "geçerli bir IPv4 adresi gerekli"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    const HttpYanit y = hemen("DELETE", "/v1/terazi/urunler", d.govde);
    EXPECT_EQ(y.durum, 400u);
    EXPECT_EQ(test::ayrintisiz(y.govde), std::string(R"({"basarili":false,"hataMesaji":")") + d.mesaj + "\"}\n");
    // As with a send, the extra reason belongs to decoding faults and not to validation.
    EXPECT_EQ(test::ayrintiVar(y.govde), std::string_view(d.mesaj) == "geçersiz istek gövdesi");
  }
}

// The reason comes after the message, and an answer that needs none stays as it was.
TEST_F(HandlerTest, GovdeHatalarininYanitlari) {
  // Compares the full answers, reason included. An unsupported content coding or character set
  // gives 415, while a body that was read but not understood gives 400. Supported headers, such as
  // the "identity" coding or windows-1254, leave the later validation answers unchanged.
  const struct {
    const char* yontem;
    std::string govde;
    // An empty optional stands for a request that does not carry the header.
    std::optional<std::string> tur, kodlama;
    unsigned durum;
    std::string yanit;
    // Expected for an unsupported content coding alone; the row with an unsupported character set
    // is also a 415 but must not carry it.
    const char* kabul;  // Accept-Encoding
  } durumlar[] = {
      {"POST", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","fiyat":"12,50"}]})", {}, {}, 400,
       R"x({"basarili":false,"hataMesaji":"geçersiz istek gövdesi","ayrinti":"urunler[0].fiyat: \"12,50\" bir sayı )x"
       R"x(değil (ondalık ayırıcı nokta olmalı)"})x"
       "\n",
       "<yok>"},
      {"DELETE", "", {}, {}, 400,
       R"({"basarili":false,"hataMesaji":"geçersiz istek gövdesi","ayrinti":"gövde boş; DELETE gövdesinde )"
       R"({\"ip\",\"port\"} bekleniyor"})"
       "\n",
       "<yok>"},
      {"POST", "{}", {}, "br", 415,
       R"({"basarili":false,"hataMesaji":"desteklenmeyen içerik kodlaması: br","ayrinti":"gzip ve deflate okunur"})"
       "\n",
       "gzip, deflate"},
      {"DELETE", "{}", "application/json; charset=utf-16", {}, 415,
       R"({"basarili":false,"hataMesaji":"desteklenmeyen karakter kümesi: utf-16","ayrinti":"okunan karakter )"
       R"(kümeleri: utf-8, windows-1254, iso-8859-9, windows-1252, iso-8859-1"})"
       "\n",
       "<yok>"},
      // Validation after decoding: as before, no reason added.
      {"DELETE", "{}", "application/json; charset=windows-1254", {}, 400,
       R"({"basarili":false,"hataMesaji":"ip zorunlu"})"
       "\n",
       "<yok>"},
      {"POST", R"({"ip":"127.0.0.1","urunler":[{"pluNo":" "}]})", {}, "identity", 400,
       R"({"basarili":false,"hataMesaji":"urunler[0]: pluNo zorunlu"})"
       "\n",
       "<yok>"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    // Built here because hemen and yonlendir have no way to set the two content headers.
    HttpIstek istek{d.yontem, "/v1/terazi/urunler", d.govde};
    istek.icerikTuru = d.tur;
    istek.icerikKodlamasi = d.kodlama;
    const auto y = router(istek);
    ASSERT_TRUE(std::holds_alternative<HttpYanit>(y));
    const auto& yanit = std::get<HttpYanit>(y);
    EXPECT_EQ(yanit.durum, d.durum);
    EXPECT_EQ(yanit.govde, d.yanit);
    EXPECT_EQ(baslik(yanit, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(baslik(yanit, "Accept-Encoding"), d.kabul);
  }
  // One check after the loop is enough: calls would add up over the rows, as nothing clears the
  // list.
  EXPECT_TRUE(istemci.cagrilar().empty());
}

// What a Windows program sends reaches the client as the same products.
TEST_F(HandlerTest, KodlanmisGovdelerAyniUrunleriVerir) {
  const std::string utf8 = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":"Şeker Ğ ı İ ç ö ü"}]})";
  // The same text in single bytes: DE is Ş, D0 is Ğ, FD is ı and DD is İ, in windows-1254 and
  // ISO-8859-9 alike, so one string serves both rows. The literal is split after \xDE because the
  // "e" that follows is a hex digit and would be taken into the escape.
  const std::string kodSayfali = "{\"ip\":\"127.0.0.1\",\"urunler\":[{\"pluNo\":\"1\",\"ad\":\"\xDE" "eker \xD0 \xFD \xDD \xE7 \xF6 \xFC\"}]}";
  const struct {
    // The first row starts with a UTF-8 byte order mark, which must not upset decoding. The last
    // one is both compressed and in a code page, so it has to be inflated before its characters
    // are converted; its charset value is also quoted.
    std::string govde;
    std::optional<std::string> tur, kodlama;
  } durumlar[] = {
      {"\xEF\xBB\xBF" + utf8, "application/json", {}},
      {kodSayfali, "application/json; charset=windows-1254", {}},
      {kodSayfali, "application/json; charset=ISO-8859-9", {}},
      {test::gzipUyesi(utf8), {}, "gzip"},
      {test::zlibBicimi(kodSayfali), "application/json;charset=\"windows-1254\"", "deflate"},
  };
  for (const auto& d : durumlar) {
    istemci.sifirla();
    HttpIstek istek{"POST", "/v1/terazi/urunler", d.govde};
    istek.icerikTuru = d.tur;
    istek.icerikKodlamasi = d.kodlama;
    auto y = router(istek);
    auto* is = std::get_if<ErtelenmisIs>(&y);
    // The streamed text is evaluated when the assertion fails, which is when y holds an answer and
    // not the work.
    ASSERT_NE(is, nullptr) << std::get<HttpYanit>(y).govde;
    EXPECT_EQ((*is)(Baglam()).durum, 200u);
    const auto c = istemci.cagrilar();
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].urunler.size(), 1u);
    // Compared with the UTF-8 form of this source file, whichever encoding the row sent.
    EXPECT_EQ(c[0].urunler[0].Ad, "Şeker Ğ ı İ ç ö ü");
  }
}

TEST_F(HandlerTest, SilIstemciyeAdresiVerir) {
  // The products of a send body mean nothing here and are not looked at.
  const HttpYanit y = ertelenmis("DELETE", "/v1/terazi/urunler",
                                 R"({"IP":"127.0.0.9","urunler":[{"pluNo":" "}]})");
  // The key is written "IP" here: names in the body are matched without regard to case. The blank
  // PLU number would make a send fail with 400.
  EXPECT_EQ(y.durum, 200u);
  // The recording client counts the products of a call, and a delete is recorded with none, hence
  // 0.
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":0}\n");
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].islem, "TumunuSil");
  EXPECT_EQ(c[0].ip, "127.0.0.9");
  EXPECT_EQ(c[0].port, 4001);
}

TEST_F(HandlerTest, SureliBaglamAltmisSaniyeVeIstekleBiter) {
  // The request's context has no deadline of its own (the maximum time point), so the limit
  // measured below must come from the handler, while its stop token stands for the request ending.
  std::stop_source istekSonu;
  const HttpYanit y = ertelenmis("GET", "/v1/terazi/bilgi?ip=127.0.0.1", {},
                                 Baglam(istekSonu.get_token(), Baglam::Saat::time_point::max()));
  EXPECT_EQ(y.durum, 200u);
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  // Measured from the moment the client was called. The limit started a little earlier, at
  // validation, so what remains is at most 60 seconds and, unless the machine stalls for a whole
  // second, more than 59.
  const auto kalan = c[0].baglam.sonAn() - c[0].an;
  EXPECT_GT(kalan, 59s);
  EXPECT_LE(kalan, 60s);
  EXPECT_FALSE(c[0].baglam.hata().has_value());
  // The recorded context still follows the request's stop token, so stopping the source shows up
  // in it even after the work has returned.
  istekSonu.request_stop();
  ASSERT_TRUE(c[0].baglam.hata().has_value());
  EXPECT_EQ(c[0].baglam.hata()->metin(), "context canceled");
}

TEST_F(HandlerTest, SureliBaglamIstegiGecmez) {
  // Five seconds is well inside the handler's 60, so the earlier deadline must win.
  const Baglam kisa = Baglam::sureli(Baglam(), 5s);
  ertelenmis("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})", kisa);
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  // Exact equality: the request's deadline is passed on unchanged, not computed again from the
  // current time.
  EXPECT_EQ(c[0].baglam.sonAn(), kisa.sonAn());
}

TEST_F(HandlerTest, BaglantiKopunca503) {
  // The client waits until its context ends: cancelling the request ends the wait.
  istemci.baglamBitenekadarBekle = true;
  std::stop_source istekSonu;
  // Routed by hand and run on another thread, because the work blocks until the cancellation that
  // this thread sends.
  auto y = yonlendir(router, "POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})");
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
  std::optional<HttpYanit> cevap;
  // The lambda refers to y, cevap and istekSonu, so the thread must be joined before they go out
  // of scope.
  std::thread calisan([&] {
    cevap = std::get<ErtelenmisIs>(y)(Baglam(istekSonu.get_token(), Baglam::Saat::time_point::max()));
  });
  while (istemci.cagrilar().empty()) std::this_thread::sleep_for(1ms);
  // Sent once the call has been recorded. The client records before it waits, so the cancellation
  // reaches work that has already got as far as the scale and not work still on its way there.
  istekSonu.request_stop();
  // cevap is written by the other thread without a lock; the join is what makes reading it below
  // correct.
  calisan.join();
  ASSERT_TRUE(cevap.has_value());
  EXPECT_EQ(cevap->durum, 503u);
  // The context's error takes the same road as other client errors, which gives the 503 and the
  // message prefix.
  EXPECT_EQ(cevap->govde, "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: context canceled\"}\n");
}

// The deadline counts from validation, not from when the work gets its turn: time spent
// queued behind other requests counts against the 60 seconds.
TEST_F(HandlerTest, SureDogrulamadanItibarenSayilir) {
  // The two clock readings enclose the routing call, so the moment of validation lies between them
  // and the deadline must lie between once + 60s and sonra + 60s.
  const auto once = Baglam::Saat::now();
  auto y = yonlendir(router, "DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})");
  const auto sonra = Baglam::Saat::now();
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
  std::this_thread::sleep_for(300ms);  // waiting in the queue
  std::get<ErtelenmisIs>(y)(Baglam());
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_GE(c[0].baglam.sonAn(), once + 60s);
  // This bound tells the two ways of counting apart: if the limit began when the work ran, the
  // deadline would be at least sonra + 60.3s and the check would fail.
  EXPECT_LE(c[0].baglam.sonAn(), sonra + 60s);
  // Confirms that the client was called after the wait, so the deadline above really was fixed
  // ahead of the call.
  EXPECT_GE(c[0].an, sonra + 300ms);
}

// Work the server does not run (it cannot be queued, or its client went away while it
// waited) is answered as an operation not carried out, and the client is never asked.
TEST_F(HandlerTest, ReddedilenIs503) {
  const struct {
    const char* yontem;
    const char* hedef;
    const char* govde;
  } durumlar[] = {
      {"POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})"},
      {"GET", "/v1/terazi/bilgi?ip=127.0.0.1", ""},
      {"DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.hedef);
    auto y = yonlendir(router, d.yontem, d.hedef, d.govde);
    ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
    // reddet takes the place of running the work and turns the given error into the route's own
    // answer, with the same prefix that a client error gets.
    const auto red = std::get<ErtelenmisIs>(y).reddet(Hata("istek kuyruğu dolu: 4096 istek sırada bekliyor"));
    EXPECT_EQ(red.durum, 503u);
    EXPECT_EQ(baslik(red, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(red.govde,
              "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: istek kuyruğu dolu: 4096 istek sırada "
              "bekliyor\"}\n");
    // The list is not cleared between rows because no row may add to it.
    EXPECT_TRUE(istemci.cagrilar().empty());
  }
}

// Uses its own client and router instead of the fixture, whose router would live until the end of
// the test. Here the router and the request are destroyed before the work runs; the client stays
// outside the block because the work still calls it.
TEST(NewHandler, ErtelenmisIsIstekVeYonlendiricidenBagimsiz) {
  KaydedenIstemci istemci;
  ErtelenmisIs is;
  {
    Yonlendirici router = NewHandler(istemci);
    // The name is too long for the string's inline buffer, so its text lies on the heap, and a
    // product that merely pointed at the request's data would be caught by the comparison below.
    HttpIstek istek{"POST", "/v1/terazi/urunler",
                    R"({"ip":"127.0.0.1","urunler":[{"pluNo":"kalici","ad":"uzun bir ürün adı ki kısa dize iyileştirmesine sığmasın"}]})"};
    auto y = router(istek);
    ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
    is = std::move(std::get<ErtelenmisIs>(y));
    // Overwrites the body at its unchanged length, so work that still looked into it would find
    // x's instead of the products.
    istek.govde.assign(istek.govde.size(), 'x');
  }
  // Runs after the block has ended, from nothing but what the work itself holds and the client.
  const HttpYanit y = is(Baglam());
  EXPECT_EQ(y.durum, 200u);
  const auto c = istemci.cagrilar();
  ASSERT_EQ(c.size(), 1u);
  ASSERT_EQ(c[0].urunler.size(), 1u);
  EXPECT_EQ(c[0].urunler[0].PluNo, "kalici");
  EXPECT_EQ(c[0].urunler[0].Ad, "uzun bir ürün adı ki kısa dize iyileştirmesine sığmasın");
  EXPECT_EQ(c[0].ip, "127.0.0.1");
}

}  // namespace
}  // namespace varnik::api
