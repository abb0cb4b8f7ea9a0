// Who may call the bridge: the settings as the environment gives them, the access key and
// its lock-out on a hand-moved clock, and the checks in front of the routes over a router
// whose routes only count their calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/erisim/anahtar_denetimi.hpp"
#include "internal/erisim/erisim_ayarlari.hpp"
#include "internal/erisim/kapi.hpp"
#include "internal/api/yanit.hpp"

namespace varnik::erisim {
namespace {

using namespace std::chrono_literals;

// Drives the access layer from its parts up to the whole: the parsing of the settings, then the
// key check with its counters, then Kapi, which puts both in front of a router. The cases are
// mostly tables of rows run through one loop, with the row's name in the failure message. Tests of
// time pass an ElleSaat and move it by hand, so no test sleeps. Kapi tests build requests with
// istekYap, send them through yanitiAl and read headers with baslik. A Kapi or AnahtarDenetimi
// keeps its wrong-key counts between calls, so the order of calls within a test matters.
constexpr const char* kAnahtar = "dogru-anahtar-0123456789";

// Both length limits are inclusive: 16 and 256 characters pass, 15 and 257 do not. The rows
// refused for a character are all longer than 16 bytes and far below 256, so their length cannot
// be what refuses them.
TEST(ErisimAyarlari, AnahtarKurallari) {
  struct Durum {
    const char* ad;
    std::string anahtar;
    bool gecerli;
  };
  // The control character row joins two literals because a hex escape takes every hex digit that
  // follows: written as one literal, \x7f12 would be a single escape too large for a char. The
  // result is 14 + 1 + 2 = 17 bytes.
  const Durum durumlar[] = {
      {"16 karakter", std::string(16, 'k'), true},
      {"256 karakter", std::string(256, '~'), true},
      {"noktalama", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true},
      {"15 karakter", std::string(15, 'k'), false},
      {"257 karakter", std::string(257, 'k'), false},
      {"boşluklu", "anahtar anahtar anahtar", false},
      {"sekmeli", "anahtar\tanahtaranahtar", false},
      {"Türkçe harf", "anahtarğanahtaranahtar", false},
      {"denetim karakteri", std::string("anahtaranahtar\x7f" "12"), false},
  };
  for (const auto& d : durumlar) {
    const auto sonuc = anahtarDenetle(d.anahtar);
    // Checked in both directions, so a valid key that is refused fails here just as a bad key that
    // is accepted does.
    EXPECT_EQ(sonuc.has_value(), d.gecerli) << d.ad;
    // The message never holds the key, whatever was wrong with it.
    if (!sonuc) {
      // The search means something because no row has an empty key; an empty string would be found
      // at position 0 of any message.
      EXPECT_EQ(sonuc.error().metin().find(d.anahtar), std::string::npos) << d.ad;
    }
  }
}

// An origin list is read as a whole: one bad entry refuses it, even after a good one, and the
// message quotes the part that was wrong.
TEST(ErisimAyarlari, KokenListesi) {
  struct Durum {
    const char* ad;
    const char* liste;
    std::vector<std::string> beklenen;  // empty: refused
    // Must be set in each refused row, since it is passed to find, which cannot take a null
    // pointer. Accepted rows leave it null and do not reach that line.
    const char* hatadaGecen = nullptr;
  };
  // A port is dropped only when it is the default of its own scheme: 80 goes from http and 443
  // from https, but https with 80 keeps it. Upper case is refused rather than lowered, and a
  // trailing slash counts as a path. An empty entry has no text to quote, so its message says "boş
  // girdi" instead.
  const Durum durumlar[] = {
      {"tek", "http://localhost:8080", {"http://localhost:8080"}},
      {"virgüllü, boşluklu", "https://erp.magaza.example, http://127.0.0.1:8080",
       {"https://erp.magaza.example", "http://127.0.0.1:8080"}},
      {"varsayılan port düşer", "http://a.example:80,https://b.example:443,https://c.example:80",
       {"http://a.example", "https://b.example", "https://c.example:80"}},
      {"IPv6", "http://[::1]:8080", {"http://[::1]:8080"}},
      {"tekrar bir kez", "http://a.example,http://a.example", {"http://a.example"}},
      {"null", "null", {}, "\"null\""},
      {"yıldız", "*", {}, "\"*\""},
      {"joker", "https://*.magaza.example", {}, "*.magaza.example"},
      {"yol", "http://localhost:8080/", {}, "localhost:8080/"},
      {"sorgu", "http://localhost?x", {}, "localhost?x"},
      {"kullanıcı adı", "http://u@localhost", {}, "u@localhost"},
      {"büyük harfli ad", "http://LocalHost:8080", {}, "LocalHost"},
      {"büyük harfli şema", "HTTP://localhost", {}, "HTTP://localhost"},
      {"başka şema", "ftp://localhost", {}, "ftp://localhost"},
      {"şemasız", "localhost:8080", {}, "localhost:8080"},
      {"boş ad", "http://:8080", {}, "http://:8080"},
      {"port 0", "http://localhost:0", {}, "localhost:0"},
      {"port 65536", "http://localhost:65536", {}, "65536"},
      {"boş port", "http://localhost:", {}, "localhost:"},
      {"baştaki sıfır", "http://localhost:08080", {}, "08080"},
      {"boş girdi", "http://a.example,,http://b.example", {}, "boş girdi"},
      {"sondaki virgül", "http://a.example,", {}, "boş girdi"},
      {"kapanmayan IPv6", "http://[::1", {}, "[::1"},
      {"büyük harfli IPv6", "http://[FE80::1]", {}, "FE80::1"},
      {"ikinci girdi bozuk", "http://a.example,http://b.example/x", {}, "b.example/x"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const auto sonuc = kokenListesiOku(d.liste);
    // The empty vector marks a refusal, so a row cannot expect an accepted but empty list. The
    // ASSERT lines end the whole test and not just the row, because error() may be read only when
    // there is no value, and the value only when there is one.
    if (d.beklenen.empty()) {
      ASSERT_FALSE(sonuc);
      EXPECT_TRUE(sonuc.error().metin().starts_with("VARNIK_IZINLI_KOKENLER geçersiz: ")) << sonuc.error().metin();
      EXPECT_NE(sonuc.error().metin().find(d.hatadaGecen), std::string::npos) << sonuc.error().metin();
    } else {
      ASSERT_TRUE(sonuc) << sonuc.error().metin();
      EXPECT_EQ(*sonuc, d.beklenen);
    }
  }
}

TEST(ErisimAyarlari, OrtamdanOkuma) {
  std::map<std::string, std::string> ortam;
  // Holds the map by reference, so each new assignment to ortam below is what the next read sees.
  // A missing name gives nullopt, which is kept apart from a name set to an empty string.
  const OrtamOku oku = [&](const char* ad) -> std::optional<std::string> {
    const auto b = ortam.find(ad);
    if (b == ortam.end()) return std::nullopt;
    return b->second;
  };
  // With nothing set the settings are still valid: no key and no allowed origins, not an error.
  auto bos = erisimAyarlariniOku(oku);
  ASSERT_TRUE(bos);
  EXPECT_FALSE(bos->anahtar);
  EXPECT_TRUE(bos->izinliKokenler.empty());

  // Empty values are unset, as ADDR's is.
  ortam = {{"VARNIK_ANAHTAR", ""}, {"VARNIK_IZINLI_KOKENLER", ""}, {"VARNIK_IZINLI_ADLAR", ""}};
  ASSERT_TRUE(erisimAyarlariniOku(oku));

  ortam = {{"VARNIK_ANAHTAR", kAnahtar},
           {"VARNIK_IZINLI_KOKENLER", "http://localhost:8080"},
           {"VARNIK_IZINLI_ADLAR", "Kasa-Takma, erp.magaza.local"}};
  auto dolu = erisimAyarlariniOku(oku);
  ASSERT_TRUE(dolu);
  EXPECT_EQ(dolu->anahtar, kAnahtar);
  EXPECT_EQ(dolu->izinliKokenler, std::vector<std::string>{"http://localhost:8080"});
  // Names keep the case they were written in, and the space after the comma is trimmed. The extra
  // parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(dolu->izinliAdlar, (std::vector<std::string>{"Kasa-Takma", "erp.magaza.local"}));

  // One bad variable at a time, with the others unset, so the variable named at the start of the
  // message can only come from the one that is wrong. A key of 4 characters, the star origin and a
  // name with a space each fail by their own rule.
  for (const auto& [degisken, deger] : std::map<std::string, std::string>{
           {"VARNIK_ANAHTAR", "kisa"}, {"VARNIK_IZINLI_KOKENLER", "*"}, {"VARNIK_IZINLI_ADLAR", "kasa pc"}}) {
    ortam = {{degisken, deger}};
    auto hata = erisimAyarlariniOku(oku);
    ASSERT_FALSE(hata) << degisken;
    EXPECT_TRUE(hata.error().metin().starts_with(degisken + " geçersiz")) << hata.error().metin();
  }
}

TEST(AnahtarDenetimi, BearerVeSabitZamanliKarsilastirma) {
  // The scheme is matched without regard to case, and spaces around the value are dropped.
  EXPECT_EQ(bearerDegeri("Bearer abc"), "abc");
  EXPECT_EQ(bearerDegeri("bearer   abc  "), "abc");
  // A scheme with no value, or with nothing but spaces after it, gives nullopt and not an empty
  // key. The scheme must also be followed by a space, so "Bearerabc" is not read as "abc".
  EXPECT_EQ(bearerDegeri("Bearer"), std::nullopt);
  EXPECT_EQ(bearerDegeri("Bearer    "), std::nullopt);
  EXPECT_EQ(bearerDegeri("Bearerabc"), std::nullopt);
  EXPECT_EQ(bearerDegeri("Basic YTpi"), std::nullopt);

  // Equal only when both the bytes and the length agree; the unequal pairs differ in the last
  // letter, or are one character short or long.
  EXPECT_TRUE(sabitZamandaEsit("anahtar", "anahtar"));
  EXPECT_FALSE(sabitZamandaEsit("anahtaR", "anahtar"));
  EXPECT_FALSE(sabitZamandaEsit("anahta", "anahtar"));
  EXPECT_FALSE(sabitZamandaEsit("anahtarr", "anahtar"));
  // A prefix repeated is not the key: the index wraps, the length still counts.
  EXPECT_FALSE(sabitZamandaEsit("anahtaranahtar", "anahtar"));
  EXPECT_FALSE(sabitZamandaEsit("", "anahtar"));
  // Two empty strings are unequal on purpose of the contract: an empty key matches nothing, not
  // even itself.
  EXPECT_FALSE(sabitZamandaEsit("", ""));
}

// A clock that stands still until ilerlet is called. Copies share one time point through the
// shared_ptr, so moving the test's own object also moves any copy made from it. With a plain time
// point member, a copy would stay at the old time.
class ElleSaat {
 public:
  AnahtarDenetimi::Saat::time_point operator()() const { return *an_; }
  void ilerlet(AnahtarDenetimi::Saat::duration d) { *an_ += d; }

 private:
  std::shared_ptr<AnahtarDenetimi::Saat::time_point> an_ =
      std::make_shared<AnahtarDenetimi::Saat::time_point>(AnahtarDenetimi::Saat::time_point{} + 1h);
};

// Follows one address through count, lock and release, with a second address beside it to show
// that the lock belongs to the address.
TEST(AnahtarDenetimi, KilitYalnizHataliAnahtarlari) {
  ElleSaat saat;
  AnahtarDenetimi d(kAnahtar, saat);
  const std::optional<std::string> yanlis = "Bearer yanlis-anahtar-00000000";
  const std::optional<std::string> dogru = std::string("Bearer ") + kAnahtar;
  using S = AnahtarDenetimi::Sonuc;

  // Neither a missing key nor the right one adds to the count: the loop that follows still begins
  // at 1.
  EXPECT_EQ(d.denetle(std::nullopt, "10.0.0.1").sonuc, S::Eksik);
  EXPECT_EQ(d.denetle(dogru, "10.0.0.1").sonuc, S::Gecerli);
  // The wrong keys come at seconds 0 to 9. The tenth is itself still answered as wrong, with a
  // count of 10, and starts the lock; only the one after it is told to wait.
  for (std::size_t i = 1; i <= AnahtarDenetimi::kHataSiniri; ++i) {
    const auto k = d.denetle(yanlis, "10.0.0.1");
    ASSERT_EQ(k.sonuc, S::Gecersiz) << i;
    EXPECT_EQ(k.hataSayisi, i);
    saat.ilerlet(1s);
  }
  // Locked: its wrong and malformed keys, from that address only. The right key from the
  // same address is served, and a request without any key is asked for one.
  auto k = d.denetle(yanlis, "10.0.0.1");
  EXPECT_EQ(k.sonuc, S::Kilitli);
  EXPECT_FALSE(k.genelSinir);
  EXPECT_EQ(k.kalan, 59s);  // locked at the tenth, a second ago
  EXPECT_EQ(d.denetle("Basic YTpi", "10.0.0.1").sonuc, S::Kilitli);
  EXPECT_EQ(d.denetle("Bearer ", "10.0.0.1").sonuc, S::Kilitli);
  EXPECT_EQ(d.denetle(dogru, "10.0.0.1").sonuc, S::Gecerli);
  EXPECT_EQ(d.denetle(std::nullopt, "10.0.0.1").sonuc, S::Eksik);
  EXPECT_EQ(d.denetle("Basic YTpi", "10.0.0.2").sonuc, S::Eksik);
  EXPECT_EQ(d.denetle(yanlis, "10.0.0.2").sonuc, S::Gecersiz);

  // The lock began at second 9 and ends at 69. The clock now goes from 10 to 68.5, which leaves
  // half a second; rounding down would give a wait of 0 while the address is still locked.
  saat.ilerlet(58s + 500ms);
  k = d.denetle(yanlis, "10.0.0.1");
  EXPECT_EQ(k.sonuc, S::Kilitli);
  EXPECT_EQ(k.kalan, 1s);  // rounded up
  // Second 69 exactly. The end of the lock is not part of it, so the next wrong key is answered
  // and counted again.
  saat.ilerlet(500ms);
  // The count starts afresh.
  EXPECT_EQ(d.denetle(yanlis, "10.0.0.1").hataSayisi, 1u);
}

TEST(AnahtarDenetimi, DakikaDolunaSayiSifirlanir) {
  ElleSaat saat;
  AnahtarDenetimi d(kAnahtar, saat);
  const std::optional<std::string> yanlis = "Bearer yanlis-anahtar-00000000";
  // Stops one short of the limit, so no lock starts and what is tested below is the window alone.
  for (std::size_t i = 1; i < AnahtarDenetimi::kHataSiniri; ++i) ASSERT_EQ(d.denetle(yanlis, "a").hataSayisi, i);
  // A step of exactly kPencere is enough: the key that arrives at the end of the window opens a
  // new one with a count of 1.
  saat.ilerlet(AnahtarDenetimi::kPencere);
  EXPECT_EQ(d.denetle(yanlis, "a").hataSayisi, 1u);
}

// 250 addresses with 10 wrong keys each, as fast as they come: only the first hundred
// are answered as wrong, every other wrong key is told to wait for the rest of that
// minute, and the right key passes from any of them all along.
TEST(AnahtarDenetimi, GenelSinirAdresYaymayiBosaCikarir) {
  ElleSaat saat;
  AnahtarDenetimi d(kAnahtar, saat);
  const std::optional<std::string> dogru = std::string("Bearer ") + kAnahtar;
  using S = AnahtarDenetimi::Sonuc;
  std::map<S, std::size_t> sayilar;
  for (int adres = 0; adres < 250; ++adres) {
    for (int i = 0; i < 10; ++i) {
      const auto k = d.denetle("Bearer yanlis-" + std::to_string(adres) + "-" + std::to_string(i),
                               "127.0." + std::to_string(adres / 200) + "." + std::to_string(adres % 200 + 1));
      ++sayilar[k.sonuc];
      // An address sends just ten wrong keys, so its own lock refuses none of them in this loop.
      // The shared limit is used up by the first ten addresses, the last four of them after the
      // clock has moved 10 seconds, which leaves 50 of the minute.
      if (k.sonuc == S::Kilitli && k.genelSinir) {
        EXPECT_EQ(k.kalan, 50s);
      }
    }
    ASSERT_EQ(d.denetle(dogru, "127.0.0." + std::to_string(adres % 200 + 1)).sonuc, S::Gecerli);
    if (adres == 5) saat.ilerlet(10s);
  }
  EXPECT_EQ(sayilar[S::Gecersiz], AnahtarDenetimi::kGenelSinir);
  // 250 times 10 is 2500 wrong keys; 100 are answered as wrong and the other 2400 are told to
  // wait.
  EXPECT_EQ(sayilar[S::Kilitli], 2500 - AnahtarDenetimi::kGenelSinir);
  // The ten addresses that sent ten counted keys are locked on their own, each for a
  // minute from its tenth; the others get answers again once the minute has turned.
  saat.ilerlet(50s);
  const auto k = d.denetle("Bearer yanlis", "127.0.0.10");
  EXPECT_EQ(k.sonuc, S::Kilitli);
  EXPECT_FALSE(k.genelSinir);
  EXPECT_EQ(k.kalan, 10s);
  EXPECT_EQ(d.denetle("Bearer yanlis", "127.0.0.1").hataSayisi, 1u);
  EXPECT_EQ(d.denetle("Bearer yanlis", "127.0.0.200").sonuc, S::Gecersiz);
}

// Entries come only from counted keys and end within two minutes, so no flood of
// addresses over any number of minutes grows the table past its bound.
TEST(AnahtarDenetimi, TabloSinirliKalir) {
  ElleSaat saat;
  AnahtarDenetimi d(kAnahtar, saat);
  std::size_t enBuyuk = 0;
  // The two remainders together give 79190 different addresses, since 7919 and 10 share no factor;
  // at 7 ms a step, one returns after more than nine minutes. The address is only a text key here,
  // so parts above 255 do no harm.
  for (std::size_t i = 0; i < 60 * AnahtarDenetimi::kTabloSiniri; ++i) {
    static_cast<void>(d.denetle("Bearer yanlis-anahtar", "10." + std::to_string(i % 7919) + "." + std::to_string(i % 10)));
    saat.ilerlet(7ms);
    // Measured after each call and not just at the end, because the peak may fall anywhere in the
    // run.
    enBuyuk = std::max(enBuyuk, d.tabloBoyu());
  }
  EXPECT_LE(enBuyuk, AnahtarDenetimi::kTabloSiniri);
  // The lower bound keeps the upper one from passing on a table that stores nothing: the counted
  // keys of one full minute must be in it together.
  EXPECT_GE(enBuyuk, AnahtarDenetimi::kGenelSinir);
  // Longer than the two minutes an entry can last, so the next counted key finds the old entries
  // expired and leaves only its own.
  saat.ilerlet(3min);
  static_cast<void>(d.denetle("Bearer yanlis-anahtar", "bir-tane-daha"));
  EXPECT_EQ(d.tabloBoyu(), 1u);
}

// --- the checks in front of the routes ---

struct SayanRotalar {
  // Shared with the route handlers, so a test can set it to 0 between rows and then read how many
  // routes were reached.
  std::shared_ptr<int> cagri = std::make_shared<int>(0);
  http::Rotalar rotalar;
  SayanRotalar() {
    for (const char* desen : {"POST /v1/terazi/urunler", "GET /v1/terazi/bilgi", "DELETE /v1/terazi/urunler",
                              "GET /v1/durum", "GET /"}) {
      // Copies the shared pointer instead of capturing this, so the handlers keep a valid counter
      // even if the struct is copied or moved.
      rotalar.ekle(desen, [c = cagri](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
        ++*c;
        return http::HttpYanit{200, {}, "ok"};
      });
    }
  }
};

// The value of the first header with exactly this name, case included. "<yok>" stands for an
// absent header, which keeps it apart from one that is present but empty.
std::string baslik(const http::HttpYanit& y, std::string_view ad) {
  for (const auto& b : y.basliklar)
    if (b.ad == ad) return b.deger;
  return "<yok>";
}

// A request as a plain program sends it: no Origin and no other browser header, so the check for
// other sites lets it through and what remains is decided by key and route. Tests add browser
// headers afterwards.
http::HttpIstek istekYap(std::string yontem, std::string hedef, std::optional<std::string> authorization = {}) {
  http::HttpIstek i;
  i.yontem = std::move(yontem);
  i.hedef = std::move(hedef);
  i.host = "127.0.0.1:3005";
  i.authorization = std::move(authorization);
  i.istemciAdresi = "192.168.1.50";
  return i;
}

// Brings an immediate answer and work to be run later to one result, running the latter on the
// spot with no stop request and no deadline. A SonrakiYanit would make std::get throw; the test
// that needs one handles it itself. The request is taken by value so that const table rows can be
// passed while gecir gets an object of its own.
http::HttpYanit yanitiAl(Kapi& kapi, http::HttpIstek istek, const http::Rotalar& rotalar) {
  auto yon = kapi.gecir(istek, rotalar);
  if (auto* y = std::get_if<http::HttpYanit>(&yon)) return *y;
  return std::get<http::ErtelenmisIs>(yon)(Baglam(std::stop_token{}, Baglam::Saat::time_point::max()));
}

TEST(Kapi, AnahtarTablosu) {
  SayanRotalar r;
  ErisimAyarlari a;
  a.anahtar = kAnahtar;
  a.izinliKokenler = {"http://localhost:8080"};
  // One Kapi serves all the rows, and they all come from the same address. Three rows send a wrong
  // key, well under the limit of ten; with eight more, the last would get 429 instead of 401.
  Kapi kapi(a, {}, &api::yazRet, &Kapi::Saat::now, [](std::string_view) {});
  const std::string dogru = std::string("Bearer ") + kAnahtar;
  const std::string gerekli = "{\"basarili\":false,\"hataMesaji\":\"erişim anahtarı gerekli\"}\n";
  const std::string gecersiz = "{\"basarili\":false,\"hataMesaji\":\"erişim anahtarı geçersiz\"}\n";

  struct Durum {
    const char* ad;
    http::HttpIstek istek;
    unsigned durum;
    std::string govde;  // "ok" for the route's own answer
  };
  // Browsers send no Authorization with a preflight, so asking for a key here would block every
  // page before its real request.
  auto onUcus = [](std::optional<std::string> auth) {
    auto i = istekYap("OPTIONS", "/v1/terazi/urunler", std::move(auth));
    i.origin = "http://localhost:8080";
    i.onUcusYontemi = "POST";
    return i;
  };
  // Two joined Authorization headers leave a value that goes on after the first key, so they count
  // as wrong even though both halves are right. Without a key an unknown path answers 401 and not
  // 404. The page at "/" is open to GET and HEAD, with or without a query, but not to POST.
  const Durum durumlar[] = {
      {"anahtar yok", istekYap("POST", "/v1/terazi/urunler"), 401, gerekli},
      {"başka şema", istekYap("POST", "/v1/terazi/urunler", "Basic YTpi"), 401, gerekli},
      {"boş Bearer", istekYap("POST", "/v1/terazi/urunler", "Bearer "), 401, gerekli},
      {"yanlış", istekYap("POST", "/v1/terazi/urunler", "Bearer yanlis-anahtar-000000"), 401, gecersiz},
      {"önek", istekYap("POST", "/v1/terazi/urunler", dogru.substr(0, dogru.size() - 1)), 401, gecersiz},
      {"iki Authorization birleşmiş", istekYap("POST", "/v1/terazi/urunler", dogru + ", " + dogru), 401, gecersiz},
      {"doğru, gönderim", istekYap("POST", "/v1/terazi/urunler", dogru), 200, "ok"},
      {"doğru, silme", istekYap("DELETE", "/v1/terazi/urunler", dogru), 200, "ok"},
      {"doğru, bilgi", istekYap("GET", "/v1/terazi/bilgi?ip=1.2.3.4", dogru), 200, "ok"},
      {"doğru, HEAD bilgi", istekYap("HEAD", "/v1/terazi/bilgi", dogru), 200, "ok"},
      {"doğru, durum", istekYap("GET", "/v1/durum", dogru), 200, "ok"},
      {"durum anahtarsız", istekYap("GET", "/v1/durum"), 401, gerekli},
      {"HEAD anahtarsız", istekYap("HEAD", "/v1/terazi/bilgi"), 401, gerekli},
      {"sayfa anahtarsız", istekYap("GET", "/"), 200, "ok"},
      {"sayfa sorguyla", istekYap("GET", "/?x=1"), 200, "ok"},
      {"sayfa HEAD", istekYap("HEAD", "/"), 200, "ok"},
      {"sayfaya POST anahtar ister", istekYap("POST", "/"), 401, gerekli},
      {"bilinmeyen yol anahtar ister", istekYap("GET", "/yok"), 401, gerekli},
      {"ön uçuş anahtarsız", onUcus(std::nullopt), 204, ""},
      {"ön uçuş anahtarla", onUcus(dogru), 204, ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    *r.cagri = 0;
    const auto y = yanitiAl(kapi, d.istek, r.rotalar);
    EXPECT_EQ(y.durum, d.durum);
    EXPECT_EQ(y.govde, d.govde);
    // The body "ok" can only come from a route, so it also tells whether the counter must have
    // moved. A refused request must not reach the route at all, not merely get another answer.
    EXPECT_EQ(*r.cagri, d.govde == "ok" ? 1 : 0);
    EXPECT_EQ(baslik(y, "WWW-Authenticate"), y.durum == 401 ? "Bearer realm=\"varnik\"" : "<yok>");
  }
}

TEST(Kapi, KilitDogruAnahtariEtkilemezSaatleBiter) {
  SayanRotalar r;
  ElleSaat saat;
  ErisimAyarlari a;
  a.anahtar = kAnahtar;
  std::vector<std::string> satirlar;
  // The log lines are collected by reference, so satirlar is declared before kapi and outlives it.
  Kapi kapi(a, {}, &api::yazRet, saat, [&](std::string_view s) { satirlar.emplace_back(s); });
  const std::string dogru = std::string("Bearer ") + kAnahtar;
  const std::string yanlis = "Bearer yanlis-anahtar-000000";
  auto kimden = [](std::string adres, std::optional<std::string> auth) {
    auto i = istekYap("GET", "/v1/durum", std::move(auth));
    i.istemciAdresi = std::move(adres);
    return i;
  };
  for (std::size_t i = 0; i < AnahtarDenetimi::kHataSiniri; ++i) {
    ASSERT_EQ(yanitiAl(kapi, kimden("127.0.0.1", yanlis), r.rotalar).durum, 401u);
  }
  // The eleventh wrong key, with the clock still where the lock began, so the full 60 seconds
  // remain.
  auto y = yanitiAl(kapi, kimden("127.0.0.1", yanlis), r.rotalar);
  EXPECT_EQ(y.durum, 429u);
  EXPECT_EQ(y.govde,
            "{\"basarili\":false,\"hataMesaji\":\"çok fazla hatalı anahtar; bir dakika sonra yeniden deneyin\"}\n");
  EXPECT_EQ(baslik(y, "Retry-After"), "60");
  // The program on the same PC that holds the key goes on being served.
  *r.cagri = 0;
  EXPECT_EQ(yanitiAl(kapi, kimden("127.0.0.1", dogru), r.rotalar).durum, 200u);
  EXPECT_EQ(*r.cagri, 1);
  EXPECT_EQ(yanitiAl(kapi, kimden("127.0.0.1", std::nullopt), r.rotalar).durum, 401u);
  EXPECT_EQ(yanitiAl(kapi, kimden("10.0.0.10", yanlis), r.rotalar).durum, 401u);
  // Waiting keys do not extend the lock: after 30 seconds 30 are left, and after 60 the wrong key
  // is answered with 401 again.
  saat.ilerlet(30s);
  EXPECT_EQ(baslik(yanitiAl(kapi, kimden("127.0.0.1", yanlis), r.rotalar), "Retry-After"), "30");
  saat.ilerlet(30s);
  EXPECT_EQ(yanitiAl(kapi, kimden("127.0.0.1", yanlis), r.rotalar).durum, 401u);

  // The log: the first wrong key in full, then nothing more within the minute; the address
  // and the count, never the key.
  ASSERT_GE(satirlar.size(), 1u);
  EXPECT_NE(satirlar[0].find("127.0.0.1"), std::string::npos) << satirlar[0];
  EXPECT_NE(satirlar[0].find("1."), std::string::npos) << satirlar[0];
  // Fourteen wrong keys were sent. One line may belong to the first minute and one to the key that
  // arrives as the next begins.
  EXPECT_LE(satirlar.size(), 2u);
  for (const auto& s : satirlar) {
    EXPECT_EQ(s.find(kAnahtar), std::string::npos) << s;
    EXPECT_EQ(s.find("yanlis-anahtar"), std::string::npos) << s;
  }
}

// No key is set here, so rows without Authorization reach the routes, and each 403 comes from the
// origin check alone.
TEST(Kapi, KokenOnOnUcusVeBasliklar) {
  SayanRotalar r;
  ErisimAyarlari a;
  a.izinliKokenler = {"http://localhost:8080", "https://erp.magaza.example"};
  Kapi kapi(a, {}, &api::yazRet, &Kapi::Saat::now, [](std::string_view) {});
  auto kokenli = [](std::string yontem, std::string hedef, std::string origin, std::string site) {
    auto i = istekYap(std::move(yontem), std::move(hedef));
    i.origin = std::move(origin);
    i.secFetchSite = std::move(site);
    return i;
  };
  struct Durum {
    const char* ad;
    http::HttpIstek istek;
    unsigned durum;
    std::string izinliKoken;  // "<yok>" without CORS headers
    std::string yontemler = "<yok>";
    std::string basliklar = "<yok>";
    std::string ozelAg = "<yok>";
  };
  // A preflight is an OPTIONS request with an Origin and the method the page wants to use. The
  // private network header is added only on request, since the answer must carry its counterpart
  // only then.
  auto onUcus = [&](std::string origin, std::string hedef, std::string yontem, std::optional<std::string> basliklar,
                    bool ozelAg = false) {
    auto i = kokenli("OPTIONS", std::move(hedef), std::move(origin), "cross-site");
    i.onUcusYontemi = std::move(yontem);
    i.onUcusBasliklari = std::move(basliklar);
    if (ozelAg) i.onUcusOzelAg = "true";
    return i;
  };
  // Allowed methods come from the routes of the asked path, with HEAD added beside GET. Allowed
  // headers are those asked for that are known, in a fixed order and spelling, so X-Baska drops
  // out. A listed origin gets its headers on 404 and 405 too, which lets the page read the
  // refusal. Origins are compared by exact text, so LOCALHOST does not match.
  const Durum durumlar[] = {
      {"listedeki köken, cross-site", kokenli("POST", "/v1/terazi/urunler", "http://localhost:8080", "cross-site"),
       200, "http://localhost:8080"},
      {"https köken, same-site", kokenli("GET", "/v1/durum", "https://erp.magaza.example", "same-site"), 200,
       "https://erp.magaza.example"},
      {"listede olmayan", kokenli("POST", "/v1/terazi/urunler", "http://localhost:8081", "cross-site"), 403, "<yok>"},
      {"harf farkı eşleşmez", kokenli("GET", "/v1/durum", "http://LOCALHOST:8080", "cross-site"), 403, "<yok>"},
      {"listedeki kökenin 404'ü", kokenli("GET", "/yok", "http://localhost:8080", "cross-site"), 404,
       "http://localhost:8080"},
      {"ön uçuş", onUcus("http://localhost:8080", "/v1/terazi/urunler", "POST", "content-type, authorization"), 204,
       "http://localhost:8080", "DELETE, POST", "Content-Type, Authorization"},
      {"ön uçuş, bilgi, hepsi", onUcus("http://localhost:8080", "/v1/terazi/bilgi", "GET",
                                       "Idempotency-Key,Prefer,Authorization,Content-Type,X-Baska", true),
       204, "http://localhost:8080", "GET, HEAD", "Content-Type, Authorization, Prefer, Idempotency-Key", "true"},
      {"ön uçuş başlıksız", onUcus("http://localhost:8080", "/v1/durum", "GET", std::nullopt), 204,
       "http://localhost:8080", "GET, HEAD"},
      {"ön uçuş, yolun yöntemi değil", onUcus("http://localhost:8080", "/v1/terazi/bilgi", "DELETE", std::nullopt),
       405, "http://localhost:8080"},
      {"ön uçuş, listede olmayan", onUcus("http://localhost:9999", "/v1/terazi/urunler", "POST", std::nullopt), 403,
       "<yok>"},
      {"ön uçuş, bilinmeyen yol", onUcus("http://localhost:8080", "/yok", "GET", std::nullopt), 404,
       "http://localhost:8080"},
      {"Origin'siz OPTIONS", istekYap("OPTIONS", "/v1/terazi/urunler"), 405, "<yok>"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const auto y = yanitiAl(kapi, d.istek, r.rotalar);
    EXPECT_EQ(y.durum, d.durum);
    EXPECT_EQ(baslik(y, "Access-Control-Allow-Origin"), d.izinliKoken);
    EXPECT_EQ(baslik(y, "Access-Control-Allow-Methods"), d.yontemler);
    EXPECT_EQ(baslik(y, "Access-Control-Allow-Headers"), d.basliklar);
    EXPECT_EQ(baslik(y, "Access-Control-Allow-Private-Network"), d.ozelAg);
    // Vary tells caches that the answer depends on Origin; without it one origin's answer could be
    // served to another. A page can read headers such as Location and Retry-After only when they
    // are exposed.
    if (d.izinliKoken != "<yok>") {
      EXPECT_EQ(baslik(y, "Vary"), "Origin");
      EXPECT_EQ(baslik(y, "Access-Control-Expose-Headers"), "Location, Retry-After, Preference-Applied");
    }
    EXPECT_EQ(baslik(y, "Access-Control-Max-Age"), y.durum == 204 ? "600" : "<yok>");
    // Each header once: a browser refuses an answer that repeats Allow-Origin.
    for (const auto& b : y.basliklar) {
      EXPECT_EQ(std::ranges::count_if(y.basliklar, [&](const http::Baslik& o) { return o.ad == b.ad; }), 1) << b.ad;
    }
  }
}

// Work run later and an answer another thread gives later both carry the allowed
// origin's headers, in their answer and in their refusal.
TEST(Kapi, KokenliErtelenmisIsBasliklariTasir) {
  http::Rotalar rotalar;
  rotalar.ekle("POST /is", [](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    // The first function does the work and the second builds the refusal when it is not run, so
    // the origin headers have to be added to the results of both.
    return http::ErtelenmisIs([](const Baglam&) { return http::HttpYanit{200, {}, "iş"}; },
                              [](const Hata&) { return http::HttpYanit{503, {}, "ret"}; });
  });
  rotalar.ekle("POST /sonra", [](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    return http::SonrakiYanit([](http::SonrakiYanit::Yanitla yanitla) { yanitla(http::HttpYanit{202, {}, "iş"}); },
                              [](const Hata&) { return http::HttpYanit{503, {}, "ret"}; });
  });
  ErisimAyarlari a;
  a.izinliKokenler = {"http://localhost:8080"};
  Kapi kapi(a, {}, &api::yazRet, &Kapi::Saat::now, [](std::string_view) {});
  for (const char* hedef : {"/is", "/sonra"}) {
    SCOPED_TRACE(hedef);
    auto i = istekYap("POST", hedef);
    i.origin = "http://localhost:8080";
    auto yon = kapi.gecir(i, rotalar);
    http::HttpYanit calisti, reddedildi;
    if (auto* is = std::get_if<http::ErtelenmisIs>(&yon)) {
      calisti = (*is)(Baglam(std::stop_token{}, Baglam::Saat::time_point::max()));
      reddedildi = is->reddet(Hata("dolu"));
    } else {
      auto& sonraki = std::get<http::SonrakiYanit>(yon);
      // The callback writes to a local by reference. That holds because the route above answers
      // inside baslat; an answer from another thread would need a wait here.
      sonraki.baslat([&](http::HttpYanit y) { calisti = std::move(y); });
      reddedildi = sonraki.reddet(Hata("dolu"));
    }
    EXPECT_EQ(calisti.govde, "iş");
    EXPECT_EQ(baslik(calisti, "Access-Control-Allow-Origin"), "http://localhost:8080");
    EXPECT_EQ(reddedildi.govde, "ret");
    EXPECT_EQ(baslik(reddedildi, "Access-Control-Allow-Origin"), "http://localhost:8080");
  }
}

// Loading ahead is refused before routing, since even a GET could make the route act without
// anyone having opened the page.
TEST(Kapi, OnYuklemeYonlendirmedenOnce403) {
  SayanRotalar r;
  ErisimAyarlari a;
  a.izinliKokenler = {"http://localhost:8080"};
  Kapi kapi(a, {}, &api::yazRet, &Kapi::Saat::now, [](std::string_view) {});
  struct Durum {
    const char* ad;
    std::optional<std::string> secPurpose, purpose, origin;
    bool reddedilir;
  };
  // Sec-Purpose refuses by being present, even when empty. Purpose refuses only for prefetch or
  // prerender, in any case of letters, so "preview" passes. Being on the list of origins gives no
  // exemption.
  const Durum durumlar[] = {
      {"Sec-Purpose prefetch", "prefetch", {}, {}, true},
      {"Sec-Purpose prerender", "prefetch;prerender", {}, {}, true},
      {"Sec-Purpose boş", "", {}, {}, true},
      {"Purpose prefetch", {}, "prefetch", {}, true},
      {"Purpose harf farkıyla", {}, "Prerender", {}, true},
      {"listedeki kökenin ön yüklemesi", "prefetch", {}, "http://localhost:8080", true},
      {"Purpose başka", {}, "preview", {}, false},
      {"hiçbiri", {}, {}, {}, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    *r.cagri = 0;
    auto i = istekYap("GET", "/v1/terazi/bilgi?ip=1.2.3.4");
    i.secPurpose = d.secPurpose;
    i.purpose = d.purpose;
    i.origin = d.origin;
    // The value for an address typed by the user, which is accepted by itself, as the last row
    // shows; the refusals therefore come from the purpose headers.
    i.secFetchSite = "none";
    const auto y = yanitiAl(kapi, i, r.rotalar);
    EXPECT_EQ(y.durum, d.reddedilir ? 403u : 200u);
    EXPECT_EQ(*r.cagri, d.reddedilir ? 0 : 1);
    if (d.reddedilir) {
      EXPECT_EQ(y.govde, "{\"basarili\":false,\"hataMesaji\":\"başka bir siteden gelen istek reddedildi\"}\n");
    }
  }
}

}  // namespace
}  // namespace varnik::erisim
