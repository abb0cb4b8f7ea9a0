// "GET /v1/durum" and "GET /" through the router, after scripted scale operations of
// every outcome.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/api/handler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "tests/api/api_testi.hpp"

namespace varnik::api {
namespace {

using namespace std::chrono_literals;
using http::ErtelenmisIs;
using http::HttpIstek;
using http::HttpYanit;
using http::Yonlendirici;
using http::Yonlendirme;
using test::baslik;
using test::yonlendir;

// Answers the client's operations from a script keyed by port; a port in `tutulan` keeps
// its operation running, holding the scale's lock, until the test lets it go.
class BetikliTerazi {
 public:
  // Keyed by port; a port without an entry gets the success answer built in the constructor. Tests
  // fill both maps before starting any operation, because they write them without a lock.
  std::map<int, Sonuclu<model::Sonuc>> sonuclar;
  std::map<int, Sonuclu<model::Bilgi>> bilgiler;

  // Installs both callbacks on the client. They capture `this`, so this object has to stay alive
  // and in place for as long as the client can be called.
  explicit BetikliTerazi(test::KaydedenIstemci& istemci) {
    istemci.bilgiCevabi = [this](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Bilgi> {
      // Taken before bekle(), so a held operation keeps the lock while it sleeps and a second
      // operation stops here, whatever its port.
      std::lock_guard terazi(teraziMu_);
      bekle(c.port);
      if (auto it = bilgiler.find(c.port); it != bilgiler.end()) return it->second;
      return model::Bilgi{true, "", "özet", "ham"};
    };
    istemci.sonucCevabi = [this](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Sonuc> {
      std::lock_guard terazi(teraziMu_);
      // Blocks while this port is the held one; the script is consulted after the release, still
      // under teraziMu_.
      bekle(c.port);
      if (auto it = sonuclar.find(c.port); it != sonuclar.end()) return it->second;
      return model::Sonuc{true, "", 1};
    };
  }

  // Call it before the operation is started, or the operation may run through unheld. One port can
  // be held at a time.
  void tut(int port) {
    std::lock_guard k(mu_);
    tutulan_ = port;
  }
  // Waits until the held operation is inside the client.
  void tutulanBasladi() {
    // The predicate tests a flag, so a caller arriving after the operation has begun returns at
    // once. The flag is not cleared again, so one object serves one hold.
    std::unique_lock k(mu_);
    cv_.wait(k, [&] { return basladi_; });
  }
  void birak() {
    {
      // Needs mu_ alone. The held operation still owns teraziMu_ at this point, so taking that
      // lock here would deadlock.
      std::lock_guard k(mu_);
      tutulan_.reset();
    }
    // Waiters of both kinds share cv_, those in tutulanBasladi() and the held operation in
    // bekle(), hence notify_all rather than notify_one.
    cv_.notify_all();
  }

 private:
  void bekle(int port) {
    std::unique_lock k(mu_);
    // An empty optional differs from any int, so with nothing held the operation passes straight
    // through.
    if (tutulan_ != port) return;
    // Set under mu_ before sleeping: whoever sees it true knows that this thread already owns
    // teraziMu_.
    basladi_ = true;
    cv_.notify_all();
    // Waiting releases mu_, which lets birak() in, but teraziMu_ stays locked by the caller's
    // guard.
    cv_.wait(k, [&] { return tutulan_ != port; });
  }

  std::mutex teraziMu_;  // plays the client's operation lock
  // Guards tutulan_ and basladi_. Where both mutexes are needed, teraziMu_ is taken first.
  std::mutex mu_;
  std::condition_variable cv_;
  // Empty while no port is held.
  std::optional<int> tutulan_;
  bool basladi_ = false;
};

// Fixed values that the expected JSON texts below repeat word for word; a change here has to be
// made there too. The backslashes in the path also exercise JSON escaping.
model::KopruBilgisi ornekKopru() {
  model::KopruBilgisi k;
  k.surum = "0.1.0+abc1234";
  k.kutuphaneYolu = R"(C:\Program Files\Varnik\SDLSYNC.dll)";
  k.kutuphaneSurumu = "3.1.4.0";
  k.kodSayfasi = "1254";
  // A function rather than a value, so the state can be asked for when it is needed.
  k.ajanDurumu = [] { return model::AjanDurumu::Calisiyor; };
  return k;
}

// Each test gets a new client, script and router, so the counters and the lists of past operations
// start empty.
class DurumTest : public testing::Test {
 protected:
  // A scale route's work, run to its answer; its status.
  unsigned calistir(std::string yontem, std::string hedef, std::string govde = {}) {
    // A refused request is answered at once and its status returned as it is; accepted work comes
    // back deferred and is run here, on the calling thread, with a default Baglam.
    auto y = yonlendir(router, std::move(yontem), std::move(hedef), std::move(govde));
    if (auto* hemen = std::get_if<HttpYanit>(&y)) return hemen->durum;
    return std::get<ErtelenmisIs>(y)(Baglam()).durum;
  }
  // The status answer, which must come at once.
  HttpYanit durum(const std::string& yontem = "GET") {
    auto y = yonlendir(router, yontem, "/v1/durum");
    // Not fatal: a deferred answer is reported here and an empty one returned, so the caller's own
    // checks still run.
    EXPECT_TRUE(std::holds_alternative<HttpYanit>(y)) << "the status route deferred its answer";
    if (auto* yanit = std::get_if<HttpYanit>(&y)) return *yanit;
    return {};
  }
  // Returned by value. Parsing from a const buffer copies the strings into the document, so it may
  // outlive the answer it was read from.
  rapidjson::Document durumJSON() {
    const HttpYanit y = durum();
    rapidjson::Document d;
    d.Parse(y.govde.c_str(), y.govde.size());
    EXPECT_FALSE(d.HasParseError()) << y.govde;
    return d;
  }

  // Declaration order matters: the client is constructed first because the two members below are
  // built on it, and it is destroyed last.
  test::KaydedenIstemci istemci;
  BetikliTerazi terazi{istemci};
  Yonlendirici router = NewHandler(istemci, ornekKopru());
};

std::string gonderim(int port, int urunSayisi) {
  std::string urunler;
  for (int i = 0; i < urunSayisi; ++i) urunler += (i ? "," : "") + std::string(R"({"pluNo":"1"})");
  return R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[)" + urunler + "]}";
}

std::string bilgiHedefi(int port) { return "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(port); }

// "2026-12-19T10:45:00+03:00": local time to the second with its offset.
bool rfc3339(std::string_view z) {
  // In the pattern 'd' stands for a digit and '+' for either sign; the rest must match literally.
  // It is 25 characters long, so a time ending in "Z" or carrying fractions of a second already
  // fails on length.
  static constexpr std::string_view kBicim = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (z.size() != kBicim.size()) return false;
  for (std::size_t i = 0; i < z.size(); ++i) {
    const bool uyar = kBicim[i] == 'd' ? (z[i] >= '0' && z[i] <= '9')
                                       : kBicim[i] == '+' ? (z[i] == '+' || z[i] == '-') : z[i] == kBicim[i];
    if (!uyar) return false;
  }
  return true;
}

// The body with what depends on the clock put in fixed form, once its own form is checked.
std::string saatsiz(std::string govde) {
  // These keys include the opening quote of their value, so `bas` lands on the first character of
  // the time.
  for (const std::string anahtar : {"\"zaman\":\"", "\"baslangic\":\""}) {
    // Replacing the value leaves the key at i, so going on from i + 1 finds the next row and not
    // the same one.
    for (auto i = govde.find(anahtar); i != std::string::npos; i = govde.find(anahtar, i + 1)) {
      const auto bas = i + anahtar.size();
      const auto son = govde.find('"', bas);
      EXPECT_TRUE(rfc3339(govde.substr(bas, son - bas))) << govde.substr(bas, son - bas);
      // "zaman":"2026-12-19T10:45:00+03:00" becomes "zaman":"Z", quotes kept.
      govde.replace(bas, son - bas, "Z");
    }
  }
  // Numbers have no closing quote, so their end is found as the first character that is not a
  // digit.
  for (const std::string anahtar : {"\"sureMs\":", "\"calismaSuresiSn\":"}) {
    for (auto i = govde.find(anahtar); i != std::string::npos; i = govde.find(anahtar, i + 1)) {
      const auto bas = i + anahtar.size();
      const auto son = govde.find_first_not_of("0123456789", bas);
      // Fails when no digit follows the key, which also catches a negative number: the minus sign
      // would make son equal to bas.
      EXPECT_GT(son, bas) << govde;
      // "sureMs":12, becomes "sureMs":0, with the comma left in place.
      govde.replace(bas, son - bas, "0");
    }
  }
  return govde;
}

// Compares the whole body as text, so the order of the members, the empty lists and the newline at
// the end are all part of what is tested.
TEST_F(DurumTest, IlkHal) {
  const HttpYanit y = durum();
  EXPECT_EQ(y.durum, 200u);
  EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(saatsiz(y.govde),
            R"({"surum":"0.1.0+abc1234","baslangic":"Z","calismaSuresiSn":0,)"
            R"("kutuphane":{"yol":"C:\\Program Files\\Varnik\\SDLSYNC.dll","surum":"3.1.4.0"},)"
            R"("ajan":"calisiyor","kodSayfasi":"1254",)"
            R"("islemler":{"toplam":0,"basarili":0,"basarisiz":0,"hazirDegil":0},"bekleyen":0,"sonIslemler":[],)"
            R"("sonReddedilenler":[]})"
            "\n");
}

TEST_F(DurumTest, HerSonuctanIslemlerVeSonIslemler) {
  // The spaces around this message are deliberate: the record is expected to show it untrimmed.
  terazi.sonuclar[4002] = model::Sonuc{false, "  PLU 7 reddedildi ", 1};
  // An error in place of a result means that the scale gave no answer: status 503, counted under
  // hazirDegil. A result with false in it is 502 and counts as basarisiz.
  terazi.sonuclar[4003] = hataDon(Hata("iletişim servisi oluşturulamadı: bilinmeyen hata"));
  // A failure with an empty message; the record then shows the general text "terazi işlemi
  // başarısız".
  terazi.bilgiler[4004] = model::Bilgi{false, "", "özet", "ham"};
  terazi.bilgiler[4005] = hataDon(Hata("context deadline exceeded"));

  // Seven operations and three refusals. Successful are the POST to 4001, the HEAD and the last
  // DELETE (3), failed are 4002 and 4004 (2), not ready are 4003 and 4005 (2), which gives the
  // toplam of 7 expected below.
  const struct {
    const char* yontem;
    std::string hedef;
    std::string govde;
    unsigned durum;
  } istekler[] = {
      {"POST", "/v1/terazi/urunler", gonderim(4001, 3), 200},
      {"POST", "/v1/terazi/urunler", gonderim(4002, 2), 502},
      {"DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","port":4003})", 503},
      {"GET", bilgiHedefi(4004), "", 502},
      {"GET", bilgiHedefi(4005), "", 503},
      {"HEAD", bilgiHedefi(4006), "", 200},
      {"DELETE", "/v1/terazi/urunler", R"({"ip":"::ffff:127.0.0.1"})", 200},
      // Validation failures are not operations.
      {"POST", "/v1/terazi/urunler", gonderim(70000, 1), 400},
      {"GET", "/v1/terazi/bilgi?port=4001", "", 400},
      {"DELETE", "/v1/terazi/urunler", "", 400},
  };
  // Run one after another, since the expected lists are the reverse of this order.
  for (const auto& i : istekler) EXPECT_EQ(calistir(i.yontem, i.hedef, i.govde), i.durum) << i.hedef << i.govde;

  EXPECT_EQ(saatsiz(durum().govde),
            R"({"surum":"0.1.0+abc1234","baslangic":"Z","calismaSuresiSn":0,)"
            R"("kutuphane":{"yol":"C:\\Program Files\\Varnik\\SDLSYNC.dll","surum":"3.1.4.0"},)"
            R"("ajan":"calisiyor","kodSayfasi":"1254",)"
            R"("islemler":{"toplam":7,"basarili":3,"basarisiz":2,"hazirDegil":2},"bekleyen":0,"sonIslemler":[)"
            R"({"zaman":"Z","islem":"tumunuSil","terazi":"127.0.0.1:4001","durum":200,"sonuc":"basarili","sureMs":0,"mesaj":""},)"
            R"({"zaman":"Z","islem":"bilgiAl","terazi":"127.0.0.1:4006","durum":200,"sonuc":"basarili","sureMs":0,"mesaj":""},)"
            R"({"zaman":"Z","islem":"bilgiAl","terazi":"127.0.0.1:4005","durum":503,"sonuc":"hazirDegil","sureMs":0,)"
            R"("mesaj":"servis hazır değil: context deadline exceeded"},)"
            R"({"zaman":"Z","islem":"bilgiAl","terazi":"127.0.0.1:4004","durum":502,"sonuc":"basarisiz","sureMs":0,)"
            R"("mesaj":"terazi işlemi başarısız"},)"
            R"({"zaman":"Z","islem":"tumunuSil","terazi":"127.0.0.1:4003","durum":503,"sonuc":"hazirDegil","sureMs":0,)"
            R"("mesaj":"servis hazır değil: iletişim servisi oluşturulamadı: bilinmeyen hata"},)"
            R"({"zaman":"Z","islem":"urunGonder","terazi":"127.0.0.1:4002","urunSayisi":2,"durum":502,"sonuc":"basarisiz","sureMs":0,)"
            R"("mesaj":"  PLU 7 reddedildi "},)"
            R"({"zaman":"Z","islem":"urunGonder","terazi":"127.0.0.1:4001","urunSayisi":3,"durum":200,"sonuc":"basarili","sureMs":0,)"
            R"("mesaj":""}],)"
            // The refused ones, newest first, the query left out of the path.
            R"("sonReddedilenler":[)"
            R"({"zaman":"Z","yontem":"DELETE","yol":"/v1/terazi/urunler","istemci":"","durum":400,)"
            R"("hataMesaji":"geçersiz istek gövdesi","ayrinti":"gövde boş; DELETE gövdesinde {\"ip\",\"port\"} bekleniyor"},)"
            R"({"zaman":"Z","yontem":"GET","yol":"/v1/terazi/bilgi","istemci":"","durum":400,)"
            R"("hataMesaji":"ip zorunlu","ayrinti":""},)"
            R"({"zaman":"Z","yontem":"POST","yol":"/v1/terazi/urunler","istemci":"","durum":400,)"
            R"("hataMesaji":"port 1 ile 65535 arasında olmalı","ayrinti":""}]})"
            "\n");
}

// An unknown library version leaves the "surum" key out instead of writing it empty or null, and
// each agent state has its own lower-case name.
TEST_F(DurumTest, KopruBilgisiBicimleri) {
  const struct {
    model::AjanDurumu ajan;
    std::optional<std::string> kutuphaneSurumu;
    const char* kutuphane;
    const char* ajanAdi;
  } durumlar[] = {
      {model::AjanDurumu::Yok, std::nullopt, R"({"yol":"/opt/varnik/SDLSYNC.dll"})", "yok"},
      {model::AjanDurumu::Olusturuldu, "1.0.0.7", R"({"yol":"/opt/varnik/SDLSYNC.dll","surum":"1.0.0.7"})",
       "olusturuldu"},
      {model::AjanDurumu::Calisiyor, std::nullopt, R"({"yol":"/opt/varnik/SDLSYNC.dll"})", "calisiyor"},
  };
  for (const auto& d : durumlar) {
    model::KopruBilgisi k;
    k.kutuphaneYolu = "/opt/varnik/SDLSYNC.dll";
    k.kutuphaneSurumu = d.kutuphaneSurumu;
    k.kodSayfasi = "UTF-8";
    // Holds its own copy of the state, so it does not refer back to the row.
    k.ajanDurumu = [a = d.ajan] { return a; };
    // A separate router for each row, as the bridge information is handed over when the handler is
    // made; the fixture's router keeps its own.
    const Yonlendirici r = NewHandler(istemci, k);
    HttpIstek istek{"GET", "/v1/durum", ""};
    const std::string govde = std::get<HttpYanit>(r(istek)).govde;
    // One unbroken text from "kutuphane" to "kodSayfasi": the brace must follow the path directly,
    // so an unexpected "surum" makes the search fail.
    EXPECT_NE(govde.find(std::string(R"("kutuphane":)") + d.kutuphane + R"(,"ajan":")" + d.ajanAdi +
                         R"(","kodSayfasi":"UTF-8")"),
              std::string::npos)
        << govde;
  }
}

TEST_F(DurumTest, CalismaSuresiVeBaslangic) {
  model::KopruBilgisi k = ornekKopru();
  // Moves the start 1 hour, 2 minutes and 5 seconds into the past, so the running time can be
  // checked without waiting.
  k.baslangicAni -= 3725s;
  const Yonlendirici r = NewHandler(istemci, k);
  HttpIstek istek{"GET", "/v1/durum", ""};
  const std::string govde = std::get<HttpYanit>(r(istek)).govde;
  rapidjson::Document d;
  d.Parse(govde.c_str());
  // Fatal, because indexing a rapidjson value that is not an object trips the library's own
  // assertion.
  ASSERT_TRUE(d.IsObject()) << govde;
  // The running time comes from the steady clock; a slow machine may add a second.
  EXPECT_GE(d["calismaSuresiSn"].GetInt64(), 3725);
  // The upper bound leaves about a minute of slack, so a stalled machine does not fail the test.
  EXPECT_LE(d["calismaSuresiSn"].GetInt64(), 3726 + 60);
}

// The list is cut at 50 rows while the counter keeps going: 57 operations give a toplam of 57 and
// 50 rows.
TEST_F(DurumTest, SonElliIslemYeniOnce) {
  constexpr int kSayi = 57;
  // The port doubles as a sequence number, which lets the loop below tell the rows apart.
  for (int p = 1; p <= kSayi; ++p) ASSERT_EQ(calistir("GET", bilgiHedefi(p)), 200u);
  const auto d = durumJSON();
  EXPECT_EQ(d["islemler"]["toplam"].GetInt(), kSayi);
  const auto& son = d["sonIslemler"];
  ASSERT_EQ(son.Size(), 50u);
  for (rapidjson::SizeType i = 0; i < son.Size(); ++i) {
    // Row 0 must be port 57 and row 49 port 8; ports 1 to 7, the oldest, have dropped out.
    EXPECT_EQ(std::string(son[i]["terazi"].GetString()), "127.0.0.1:" + std::to_string(kSayi - i)) << i;
  }
}

TEST_F(DurumTest, BekleyenDogrulamadanCevabaKadar) {
  // Routed but not run: each call passes validation and returns work that this test runs, or
  // drops, later.
  auto birinci = yonlendir(router, "POST", "/v1/terazi/urunler", gonderim(4001, 1));
  auto ikinci = yonlendir(router, "GET", bilgiHedefi(4002));
  // Wrapped in an optional so that this piece of work can be destroyed on its own, without being
  // run.
  auto atilan = std::make_optional(yonlendir(router, "DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})"));
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(birinci));
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(ikinci));
  // Counted from passing validation, before any work has been given a thread.
  EXPECT_EQ(durumJSON()["bekleyen"].GetInt(), 3);
  // Work dropped unanswered (the server stopping before it ran) stops counting.
  atilan.reset();
  EXPECT_EQ(durumJSON()["bekleyen"].GetInt(), 2);

  // Set before the threads exist, so the first operation cannot slip past the hold.
  terazi.tut(4001);
  std::thread calisan([&] { std::get<ErtelenmisIs>(birinci)(Baglam()); });
  // Starts its work only after the first operation is inside the client, so it is sure to be the
  // one that waits for the lock.
  std::thread sirada([&] {
    terazi.tutulanBasladi();
    std::get<ErtelenmisIs>(ikinci)(Baglam());
  });
  // From here to the joins only EXPECT is used: a failed ASSERT would return from the test and
  // destroy running threads, which ends the program.
  terazi.tutulanBasladi();
  // One operation holds the scale and another waits behind it: the route still answers.
  const auto d = durumJSON();
  // Two whether or not the second thread has reached the lock yet, as work counts from validation.
  EXPECT_EQ(d["bekleyen"].GetInt(), 2);
  // An operation enters the totals when it is answered, and neither has been.
  EXPECT_EQ(d["islemler"]["toplam"].GetInt(), 0);
  EXPECT_EQ(std::get<HttpYanit>(yonlendir(router, "GET", "/")).durum, 200u);

  // Has to come before the joins; the first thread sleeps until it is released and the second
  // waits behind it.
  terazi.birak();
  calisan.join();
  sirada.join();
  const auto sonra = durumJSON();
  EXPECT_EQ(sonra["bekleyen"].GetInt(), 0);
  EXPECT_EQ(sonra["islemler"]["toplam"].GetInt(), 2);
  EXPECT_EQ(sonra["islemler"]["basarili"].GetInt(), 2);
}

// The client answers at once, so the 120 ms can only come from the gap between validation and the
// start of the work. A measure begun when the work runs would give nearly 0.
TEST_F(DurumTest, SureDogrulamadanCevabaKadar) {
  auto y = yonlendir(router, "GET", bilgiHedefi(4001));
  std::this_thread::sleep_for(120ms);
  std::get<ErtelenmisIs>(y)(Baglam());
  EXPECT_GE(durumJSON()["sonIslemler"][0]["sureMs"].GetInt64(), 120);
}

// The page is checked by fragments, not as a whole, so its wording and layout may change freely.
TEST_F(DurumTest, SayfaVeHEAD) {
  const auto sayfa = std::get<HttpYanit>(yonlendir(router, "GET", "/"));
  EXPECT_EQ(sayfa.durum, 200u);
  EXPECT_EQ(baslik(sayfa, "Content-Type"), "text/html; charset=utf-8");
  const std::string& html = sayfa.govde;
  EXPECT_NE(html.find(R"(name="ip")"), std::string::npos);
  EXPECT_NE(html.find(R"(name="port")"), std::string::npos);
  EXPECT_NE(html.find(R"(type="submit")"), std::string::npos);
  EXPECT_NE(html.find("/v1/durum"), std::string::npos);
  EXPECT_NE(html.find("/v1/terazi/bilgi"), std::string::npos);
  // Self-contained, and it never sends or deletes products.
  for (const char* yasak : {"src=", "http://", "https://", "/v1/terazi/urunler", "POST", "DELETE", "@import"}) {
    // The texts are searched in the whole page, comments and scripts included, so even mentioning
    // one of them there fails the test.
    EXPECT_EQ(html.find(yasak), std::string::npos) << yasak;
  }

  // HEAD must match GET in status and type, and a method that the path lacks gets 405 with the
  // permitted ones in Allow, not 404.
  for (const char* hedef : {"/", "/v1/durum"}) {
    const auto get = std::get<HttpYanit>(yonlendir(router, "GET", hedef));
    const auto head = std::get<HttpYanit>(yonlendir(router, "HEAD", hedef));
    EXPECT_EQ(head.durum, 200u) << hedef;
    EXPECT_EQ(baslik(head, "Content-Type"), baslik(get, "Content-Type")) << hedef;
    const auto post = std::get<HttpYanit>(yonlendir(router, "POST", hedef));
    EXPECT_EQ(post.durum, 405u) << hedef;
    EXPECT_EQ(baslik(post, "Allow"), "GET, HEAD") << hedef;
  }
  // Only the exact paths are new.
  for (const char* hedef : {"/index.html", "/v1/durum/", "/v1", "/v1/"}) {
    EXPECT_EQ(std::get<HttpYanit>(yonlendir(router, "GET", hedef)).durum, 404u) << hedef;
  }
  // A doubled slash is answered with a redirect, neither with the page itself nor with 404.
  EXPECT_EQ(std::get<HttpYanit>(yonlendir(router, "GET", "//")).durum, 301u);
}

}  // namespace
}  // namespace varnik::api

namespace varnik::api {
namespace {

// A message may be as long as what a client sent; the record keeps a bounded part of it,
// cut between characters, and a short one whole.
TEST(IslemKaydiMesaji, UzunMesajSinirdaKesilir) {
  // Shared ownership, since each Bekleyen below is constructed from this pointer.
  auto kayit = std::make_shared<IslemKaydi>();
  // Grown to 31 MiB with a two-byte letter, so a cut at an arbitrary byte could fall inside a
  // character.
  std::string uzun = "servis hazır değil: ";
  while (uzun.size() < 31 * 1024 * 1024) uzun += "ğ";
  // The long message goes first and therefore ends up as row 1, behind the short one.
  for (const std::string& mesaj : {uzun, std::string("kısa mesaj")}) {
    // Stands for one pending operation; bitir() hands over its finished row.
    IslemKaydi::Bekleyen b(kayit);
    b.bitir(IslemSatiri{std::chrono::system_clock::now(), IslemTuru::UrunGonder, "127.0.0.1:4001", 1, 503,
                        std::chrono::milliseconds(1), mesaj});
  }
  const auto g = kayit->goruntu();
  ASSERT_EQ(g.sonIslemler.size(), 2u);
  EXPECT_EQ(g.sonIslemler[0].mesaj, "kısa mesaj");
  const std::string& kesik = g.sonIslemler[1].mesaj;
  // The limit is in bytes and includes the ellipsis, which takes three of them in UTF-8.
  EXPECT_LE(kesik.size(), IslemKaydi::kMesajSiniri);
  // Backing up to a character boundary may cost a few bytes, but not more than four: the record
  // has to use nearly all of its room.
  EXPECT_GE(kesik.size(), IslemKaydi::kMesajSiniri - 4);
  EXPECT_TRUE(kesik.starts_with("servis hazır değil: ğğ"));
  // A whole letter directly before the ellipsis shows that no character was split.
  EXPECT_TRUE(kesik.ends_with("ğ…")) << kesik.substr(kesik.size() - 8);
}

}  // namespace
}  // namespace varnik::api
