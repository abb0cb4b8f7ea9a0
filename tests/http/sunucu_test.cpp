// Requests and answers through real sockets: framing, keep-alive, pipelining, HEAD,
// malformed requests and the body limit.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <mutex>
#include <optional>
#include <vector>
#include <string>
#include <thread>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

namespace http = boost::beast::http;
using varnik::http::ErtelenmisIs;
using varnik::http::HttpIstek;
using varnik::http::HttpYanit;
using varnik::http::Yonlendirme;
using varnik::http::SunucuAyarlari;
using varnik::http::SunucuReddi;

// Copies the field's value out, so the string may outlive the response. A field that is absent
// gives an empty string, which is how the Date check below notices one that was not sent.
std::string baslik(const Yanit& y, std::string_view ad) {
  return std::string(y[boost::beast::string_view(ad.data(), ad.size())]);
}

TEST(HttpSunucu, YanittaYonlendiricininBasliklariTarihVeUzunlukVar) {
  CalisanSunucu s([](HttpIstek&) -> Yonlendirme {
    HttpYanit y;
    y.durum = 418;
    // Neither Date nor Content-Length is set here, so both can only come from the server.
    y.basliklar = {{"X-Ozel", "değer"}, {"Content-Type", "application/json; charset=utf-8"}};
    y.govde = "{\"a\":1}\n";
    return y;
  });
  ASSERT_NE(s.port(), 0);
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/x")));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 418u);
  EXPECT_EQ(baslik(*y, "X-Ozel"), "değer");
  EXPECT_EQ(baslik(*y, "Content-Type"), "application/json; charset=utf-8");
  // Seven characters of JSON and the newline make 8.
  EXPECT_EQ(baslik(*y, "Content-Length"), "8");
  // Only its presence is checked, since the value changes with the clock.
  EXPECT_FALSE(baslik(*y, "Date").empty());
  EXPECT_EQ(y->body(), "{\"a\":1}\n");
}

TEST(HttpSunucu, BaglantininAcikKalmasiSurumeVeConnectionBasliginaGore) {
  struct Durum {
    const char* ad;
    std::string istek;
    bool acikKalir;
  };
  // HTTP/1.1 stays open unless told to close, and HTTP/1.0 closes unless asked to stay. Each
  // version is tried with its default and with the header that overturns it.
  const Durum durumlar[] = {
      {"HTTP/1.1", "GET /a HTTP/1.1\r\nHost: h\r\n\r\n", true},
      {"HTTP/1.1 close", "GET /a HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", false},
      {"HTTP/1.0", "GET /a HTTP/1.0\r\n\r\n", false},
      {"HTTP/1.0 keep-alive", "GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
  };
  CalisanSunucu s(yankila);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    // The echo is method, space, target, space, body; with no body the trailing space remains.
    EXPECT_EQ(y->body(), "GET /a ");
    EXPECT_EQ(y->keep_alive(), d.acikKalir);
    // The answer's header is only a promise. A second request on the same socket shows that the
    // connection really stayed usable, and waiting for the end shows that it really closed.
    if (d.acikKalir) {
      ASSERT_TRUE(c.gonder(istekMetni("GET", "/b")));
      auto ikinci = c.yanitAl();
      ASSERT_TRUE(ikinci);
      EXPECT_EQ(ikinci->body(), "GET /b ");
    } else {
      EXPECT_EQ(c.sonuBekle(), TestIstemcisi::Son::kapandi);
    }
  }
}

// The first target is deferred when it starts with /ertele; deferred work takes a while,
// so a second request that is answered at once would overtake it if order were lost.
Yonlendirme erteleyerekYankila(HttpIstek& i) {
  if (!i.hedef.starts_with("/ertele")) return yankila(i);
  // The request is copied into the work: `i` is a reference that need not outlive the router's
  // return, while the work runs after it.
  return ErtelenmisIs([istek = i](const Baglam&) {
    // Must stay well above the 30 ms pause in the test below, which relies on this work still
    // running when its second request arrives.
    std::this_thread::sleep_for(100ms);
    HttpYanit y;
    y.govde = istek.yontem + " " + istek.hedef + " " + istek.govde;
    return y;
  }, testReddi);
}

TEST(HttpSunucu, ArdisikIsteklerSiraylaYanitlanir) {
  struct Durum {
    const char* birinci;
    const char* ikinci;
    bool isSurerkenGelir;  // the second arrives while the first one's work runs
  };
  // The pairs cover immediate and deferred answers in either place. The risky one is a deferred
  // first with an immediate second, so it is tried both sent together and sent apart.
  const Durum durumlar[] = {
      {"/hemen1", "/hemen2", false},  {"/ertele1", "/hemen2", false}, {"/ertele1", "/ertele2", false},
      {"/hemen1", "/ertele2", false}, {"/ertele1", "/hemen2", true},
  };
  CalisanSunucu s(erteleyerekYankila);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.birinci) + " " + d.ikinci + (d.isSurerkenGelir ? " ayrı" : " birlikte"));
    TestIstemcisi c(s.port());
    // The second carries a body that must survive intact.
    const std::string govde(3000, 'g');
    const auto birinci = istekMetni("GET", d.birinci);
    // The closing "son" differs from the filler, so a body cut short or shifted shows up in the
    // comparison.
    const auto ikinci = istekMetni("POST", d.ikinci, govde + "son");
    if (d.isSurerkenGelir) {
      ASSERT_TRUE(c.gonder(birinci));
      // Long enough for the first request to reach its work, and short of the 100 ms that work
      // takes.
      std::this_thread::sleep_for(30ms);
      ASSERT_TRUE(c.gonder(ikinci));
    } else {
      // One write carries both requests, so the server may read bytes of the second along with the
      // first and has to keep them until the first is answered.
      ASSERT_TRUE(c.gonder(birinci + ikinci));
    }
    // Answers carry no identifier, so order is the only link to their requests; the echoed method
    // and target show whether it held.
    auto y1 = c.yanitAl();
    auto y2 = c.yanitAl();
    ASSERT_TRUE(y1);
    ASSERT_TRUE(y2);
    EXPECT_EQ(y1->body(), std::string("GET ") + d.birinci + " ");
    EXPECT_EQ(y2->body(), std::string("POST ") + d.ikinci + " " + govde + "son");
    EXPECT_TRUE(y2->keep_alive());
  }
}

TEST(HttpSunucu, HeadGovdesizAmaUzunluguIleYanitlanir) {
  const std::string govde = "merhaba dünya";
  CalisanSunucu s([&](HttpIstek& i) -> Yonlendirme {
    HttpYanit y;
    // The two methods get bodies of different length, so the expected Content-Length can only come
    // from the HEAD's own answer: 14 bytes for `govde`, as "ü" takes two in UTF-8, against 18 for
    // the GET.
    y.govde = i.yontem == "HEAD" ? govde : "get:" + govde;
    // Captured by value, since `y` is gone by the time the work runs.
    if (i.hedef == "/ertele") return ErtelenmisIs([y](const Baglam&) { return y; }, testReddi);
    return y;
  });
  for (const char* hedef : {"/hemen", "/ertele"}) {
    SCOPED_TRACE(hedef);
    TestIstemcisi c(s.port());
    // A GET right behind the HEAD: any body byte after the HEAD's headers would corrupt it.
    ASSERT_TRUE(c.gonder(istekMetni("HEAD", hedef) + istekMetni("GET", "/sonra")));
    // The argument marks an answer without a body. Its Content-Length still says 14, and a client
    // that believed it would take those bytes from the GET's answer.
    auto bas = c.yanitAl(true);
    ASSERT_TRUE(bas);
    EXPECT_EQ(bas->result_int(), 200u);
    EXPECT_EQ(baslik(*bas, "Content-Length"), std::to_string(govde.size()));
    EXPECT_TRUE(bas->body().empty());
    auto get = c.yanitAl();
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body(), "get:" + govde);
  }
}

TEST(HttpSunucu, BozukIstekYanitlanipBaglantiKapanir) {
  struct Durum {
    const char* ad;
    std::string istek;
    unsigned durum;
    const char* govde;
  };
  // The row one byte over adds up as 16 for the request line, 9 for Host, 3 for "X: ", 65536 - 31
  // for the value and 4 for the two line ends: 65537. The rows with a hidden "GET /gizli" put a
  // complete request where the body would be, so a server that misjudged the body's end would
  // route it.
  const Durum durumlar[] = {
      {"istek satırı", "BOZUK\r\n\r\n", 400, "400 Bad Request"},
      {"sürüm", "GET / HTTP/X.Y\r\n\r\n", 400, "400 Bad Request"},
      {"başlık", "GET / HTTP/1.1\r\nHost: h\r\nBaslik Bosluklu\r\n\r\n", 400, "400 Bad Request"},
      {"uzunluk", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n", 400, "400 Bad Request"},
      {"iki uzunluk", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400, "400 Bad Request"},
      {"dev başlık", "GET / HTTP/1.1\r\nX-Dev: " + std::string(1100 * 1024, 'x') + "\r\n\r\n", 431,
       "431 Request Header Fields Too Large"},
      // One field past what the field container could hold, and the block just past the limit.
      {"64 KiB üstü alan", "GET / HTTP/1.1\r\nHost: h\r\nX-Dev: " + std::string(70000, 'x') + "\r\n\r\n", 431,
       "431 Request Header Fields Too Large"},
      {"sınırı bir bayt aşan başlık",
       "GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(64 * 1024 - 31, 'x') + "\r\n\r\n", 431,
       "431 Request Header Fields Too Large"},
      {"başlık değerinde denetim karakteri", "GET / HTTP/1.1\r\nHost: h\r\nIdempotency-Key: a\x01b\r\n\r\n", 400,
       "400 Bad Request"},
      // A body whose length is unknown: its bytes must never be read as the next request.
      {"xchunked", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: xchunked\r\n\r\nGET /gizli HTTP/1.1\r\nHost: h\r\n\r\n",
       400, "400 Bad Request"},
      {"chunked, identity",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked, identity\r\n\r\nGET /gizli HTTP/1.1\r\nHost: h\r\n\r\n",
       400, "400 Bad Request"},
      {"gzip", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\nGET /gizli HTTP/1.1\r\nHost: h\r\n\r\n",
       400, "400 Bad Request"},
      {"iki alanda, sonu chunked değil",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n0\r\n\r\n", 400,
       "400 Bad Request"},
      {"HTTP/1.1 Host'suz", "GET / HTTP/1.1\r\n\r\n", 400, "400 Bad Request"},
      {"iki Host", "GET / HTTP/1.1\r\nHost: h\r\nHost: k\r\n\r\n", 400, "400 Bad Request"},
  };
  // Atomic because the router runs on the server's threads while the test reads the count on its
  // own.
  std::atomic<int> yonlendirilen{0};
  CalisanSunucu s([&](HttpIstek& i) {
    ++yonlendirilen;
    return yankila(i);
  });
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), d.durum);
    EXPECT_EQ(y->body(), d.govde);
    // This test sets no `sunucuReddi`, so the answers are plain text that repeats the status.
    EXPECT_EQ(baslik(*y, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_FALSE(y->keep_alive());
    // The connection has to end here: after a malformed request there is no telling where the next
    // one would begin.
    EXPECT_EQ(c.sonuBekle(), TestIstemcisi::Son::kapandi);
  }
  // Refusals are made before routing, and no "/gizli" was served as a request of its own.
  EXPECT_EQ(yonlendirilen.load(), 0);
}

// The header limit counts the request line, the fields and the blank line together:
// 64 KiB is served however it is split, a byte more is 431. The server's refusals carry
// what the setting makes of them, with the server's own sentence.
TEST(HttpSunucu, BaslikSiniriVeSunucununRetleri) {
  SunucuAyarlari a = yerelAyarlar();
  // Puts the server's sentence in the body, so the rows below can tell apart refusals that share a
  // status.
  a.sunucuReddi = [](const SunucuReddi& r) { return HttpYanit{r.durum, {}, "ret: " + r.ayrinti}; };
  std::atomic<int> yonlendirilen{0};
  CalisanSunucu s(
      [&](HttpIstek& i) {
        ++yonlendirilen;
        return yankila(i);
      },
      a);
  // A header of `boy` bytes, most of them in one field.
  auto blok = [](std::size_t boy) {
    const std::string bas = "GET /tam HTTP/1.1\r\nHost: h\r\nX: ";
    // The start is 31 bytes and the two line ends 4, so 65536 leaves 65501 for the value. `boy`
    // must be at least 35, or the unsigned subtraction wraps.
    return bas + std::string(boy - bas.size() - 4, 'x') + "\r\n\r\n";
  };
  // A header of `boy` bytes, most of them in the request line.
  auto satir = [](std::size_t boy) {
    // 27 is everything but the filler: 5 for "GET /", 11 for the version and its line end, 9 for
    // Host and 2 for the blank line.
    return "GET /" + std::string(boy - 27, 'y') + " HTTP/1.1\r\nHost: h\r\n\r\n";
  };
  for (const auto& istek : {blok(64 * 1024), satir(64 * 1024)}) {
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 200u);
  }
  struct Durum {
    std::string istek;
    unsigned durum;
    std::string govde;
  };
  const Durum durumlar[] = {
      {blok(64 * 1024 + 1), 431, "ret: istek satırı ve başlıklar birlikte 65536 baytı aşıyor"},
      {satir(64 * 1024 + 1), 431, "ret: istek satırı ve başlıklar birlikte 65536 baytı aşıyor"},
      {"GET / HTTP/1.1\r\n\r\n", 400, "ret: HTTP/1.1 isteğinde Host başlığı yok"},
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: xchunked\r\n\r\n", 400,
       "ret: Transfer-Encoding chunked ile bitmiyor: xchunked"},
      {"GET / HTTP/1.1\r\nHost: h\r\nIdempotency-Key: a\x01\r\n\r\n", 400,
       "ret: başlık değerinde izin verilmeyen karakter (denetim karakteri ya da NUL)"},
      {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", 400, "ret: Content-Length geçersiz ya da çelişkili"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), d.durum);
    EXPECT_EQ(y->body(), d.govde);
    EXPECT_FALSE(y->keep_alive());
  }
  // The two headers of exactly 64 KiB; none of the refused requests got this far.
  EXPECT_EQ(yonlendirilen.load(), 2);
}

// An absolute-form target's authority stands for Host; HTTP/1.0 may still come without one.
TEST(HttpSunucu, MutlakHedefinYetkisiHostOlur) {
  std::vector<std::optional<std::string>> hostlar;
  std::mutex mu;
  CalisanSunucu s([&](HttpIstek& i) {
    // The router runs on the server's threads, so additions to the vector are guarded.
    std::lock_guard k(mu);
    hostlar.push_back(i.host);
    return yankila(i);
  });
  // The second target has a port and no path, so its authority ends at the "?". The first two also
  // send a Host that differs from the target, which shows which one wins.
  const std::string istekler[] = {
      "GET http://kotu.example/v1/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
      "GET http://kotu.example:8080?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
      "GET /v1/durum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
      "GET /v1/durum HTTP/1.0\r\n\r\n",
  };
  for (const auto& istek : istekler) {
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 200u);
  }
  // A missing Host is nullopt and not an empty string. The order is fixed because each answer is
  // read before the next request goes out, and the host is recorded before its answer is made.
  const std::vector<std::optional<std::string>> beklenen = {"kotu.example", "kotu.example:8080", "127.0.0.1",
                                                           std::nullopt};
  EXPECT_EQ(hostlar, beklenen);
}

TEST(HttpSunucu, YonlendiriciHatasi500OlurSunucuAyaktaKalir) {
  CalisanSunucu s([](HttpIstek& i) -> Yonlendirme {
    // Three ways to fail: the router throws, the deferred work throws, and the deferred work holds
    // no function to call.
    if (i.hedef == "/at") throw std::runtime_error("bozuldu");
    if (i.hedef == "/is-at") return ErtelenmisIs([](const Baglam&) -> HttpYanit { throw std::runtime_error("x"); }, testReddi);
    if (i.hedef == "/bos-is") return ErtelenmisIs();
    return yankila(i);
  });
  // One connection serves all the requests, so each failure must also leave it open for the next.
  TestIstemcisi c(s.port());
  for (const char* hedef : {"/at", "/is-at", "/bos-is"}) {
    SCOPED_TRACE(hedef);
    ASSERT_TRUE(c.gonder(istekMetni("GET", hedef)));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 500u);
    // The exception's own text stays out of the answer.
    EXPECT_EQ(y->body(), "500 Internal Server Error");
  }
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/iyi")));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "GET /iyi ");
}

TEST(HttpSunucu, Expect100ContinueIleGovdeGelir) {
  CalisanSunucu s(yankila);
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder("POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
  // The body is held back until this interim answer arrives. A server that waited for the body
  // first would leave both sides waiting.
  auto ara = c.yanitAl();
  ASSERT_TRUE(ara);
  EXPECT_EQ(ara->result_int(), 100u);
  ASSERT_TRUE(c.gonder("abcd"));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "POST /p abcd");
}

// The body limit, at the program's 32 MiB: the router reports what it was given.
Yonlendirme govdeyiOlc(HttpIstek& i) {
  HttpYanit y;
  // The flag covers more than size: a body that broke off or was badly framed sets it too, and
  // gets the same sentence.
  if (i.govdeSiniriAsildi) {
    y.durum = 400;
    y.govde = "istek gövdesi çok büyük";
  } else {
    // The last three bytes show that the end of the body arrived. A body here must be empty or at
    // least three bytes long; with one or two the start wraps and substr throws.
    y.govde = "boyut=" + std::to_string(i.govde.size()) + " son=" + (i.govde.empty() ? "" : i.govde.substr(i.govde.size() - 3));
  }
  return y;
}

// Builds a chunked body of `toplam` bytes: for each piece its size in hex, the data and a line
// end, then the zero chunk that closes it. `parca` must not be 0, or the loop never advances. A
// total of 0 gives the closing chunk alone.
std::string parcaliGovde(std::size_t toplam, std::size_t parca) {
  std::string s;
  for (std::size_t gonderilen = 0; gonderilen < toplam;) {
    // The last piece may be shorter: 33554433 in pieces of 1048576 gives 32 full chunks and one of
    // a single byte.
    const auto n = std::min(parca, toplam - gonderilen);
    char boy[32];
    std::snprintf(boy, sizeof boy, "%zx\r\n", n);
    s.append(boy).append(n, 'c').append("\r\n");
    gonderilen += n;
  }
  return s.append("0\r\n\r\n");
}

TEST(HttpSunucu, YarimKalanGovdeOkunamayanGovdeOlarakYanitlanir) {
  struct Durum {
    const char* ad;
    std::string istek;
  };
  // The first announces 100 bytes and sends 6, the second announces 64 (hex 40) and sends 6, and
  // the third has a chunk size that is not hex.
  const Durum durumlar[] = {
      {"uzunluklu", "POST /g HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n{\"ip\":"},
      {"parçalı", "POST /g HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n{\"ip\":"},
      {"bozuk parça", "POST /g HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"},
  };
  CalisanSunucu s(govdeyiOlc);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(d.istek));
    // The client says it sends no more; it still reads the answer.
    c.yazmayiKapat();
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), 400u);
    EXPECT_EQ(y->body(), "istek gövdesi çok büyük");
    EXPECT_FALSE(y->keep_alive());
    EXPECT_EQ(c.sonuBekle(), TestIstemcisi::Son::kapandi);
  }
}

TEST(HttpSunucu, GovdeSiniri) {
  constexpr std::size_t kSinir = kGovdeSiniri;
  // Exactly the limit once the three marker bytes are added.
  std::string tam(kSinir - 3, 'a');
  tam += "xyz";
  const std::string fazla(kSinir + 1, 'b');
  struct Durum {
    const char* ad;
    std::string istek;
    unsigned durum;
    std::string govde;
  };
  // With a Content-Length the excess is known from the headers. In chunks it shows only while
  // reading: 32 chunks fill the limit exactly and the 33rd goes one byte over.
  const Durum durumlar[] = {
      {"tam sınır", istekMetni("POST", "/g", tam), 200, "boyut=33554432 son=xyz"},
      {"bir bayt fazla", istekMetni("POST", "/g", fazla), 400, "istek gövdesi çok büyük"},
      {"parçalı bir bayt fazla",
       "POST /g HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + parcaliGovde(kSinir + 1, 1 << 20), 400,
       "istek gövdesi çok büyük"},
  };
  CalisanSunucu s(govdeyiOlc);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TestIstemcisi c(s.port());
    // Like a simple client: the whole request first, then the answer. A refused body
    // must still be taken in whole, or the client is reset before it reads the answer.
    ASSERT_TRUE(c.gonder(d.istek));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->result_int(), d.durum);
    EXPECT_EQ(y->body(), d.govde);
    if (d.durum == 200) {
      EXPECT_TRUE(y->keep_alive());
      // A small request afterwards shows that nothing of the large body was left behind to be read
      // as the start of the next one.
      ASSERT_TRUE(c.gonder(istekMetni("POST", "/g", "abc")));
      auto sonraki = c.yanitAl();
      ASSERT_TRUE(sonraki);
      EXPECT_EQ(sonraki->body(), "boyut=3 son=abc");
    } else {
      // The answer came whole, then an orderly end rather than a reset.
      EXPECT_FALSE(y->keep_alive());
      EXPECT_EQ(c.sonuBekle(), TestIstemcisi::Son::kapandi);
    }
  }
}

// The limit belongs to whoever sets up the server: left unset, it lets no body through,
// rather than some size of the server's own choosing.
TEST(HttpSunucu, AyarlanmamisGovdeSiniriGovdeAlmaz) {
  auto ayarlar = yerelAyarlar();
  // Takes the value from a fresh settings object, so the test follows the default itself and not a
  // number repeated here.
  ayarlar.govdeSiniri = varnik::http::SunucuAyarlari{}.govdeSiniri;
  CalisanSunucu s(govdeyiOlc, ayarlar);
  TestIstemcisi c(s.port());
  // An empty body is within a limit of nothing, so it is served and the connection stays open for
  // the next request.
  ASSERT_TRUE(c.gonder(istekMetni("POST", "/g", "")));
  auto bos = c.yanitAl();
  ASSERT_TRUE(bos);
  EXPECT_EQ(bos->result_int(), 200u);
  EXPECT_EQ(bos->body(), "boyut=0 son=");
  ASSERT_TRUE(c.gonder(istekMetni("POST", "/g", "a")));
  auto bir = c.yanitAl();
  ASSERT_TRUE(bir);
  // A single byte is already too much.
  EXPECT_EQ(bir->result_int(), 400u);
  EXPECT_EQ(bir->body(), "istek gövdesi çok büyük");
}

}  // namespace
}  // namespace varnik::test
