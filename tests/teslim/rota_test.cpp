// The delivery routes through the router, over a real store: the 202 and what it stores,
// a request without the header answered exactly as without deliveries, the key, the job
// routes, and a store that cannot be used.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <variant>

#include "internal/api/handler.hpp"
#include "internal/istek/tercih.hpp"
#include "internal/teslim/teslimci.hpp"
#include "tests/http/sonraki_yanit.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/teslim/rota_istegi.hpp"

namespace varnik::teslim {
namespace {

using http::HttpIstek;
using http::HttpYanit;
using sdl::test::GeciciKlasor;

// Plays a scale that succeeds at everything and counts the calls, so a test can tell whether the
// scale was reached at all. The counter is atomic because a delivery worker may call from its own
// thread.
class SayanIstemci : public model::Istemci {
 public:
  std::atomic<int> cagri{0};
  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override {
    ++cagri;
    return model::Bilgi{true, "", "özet", "ham"};
  }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam&, const std::string&, int) override {
    ++cagri;
    return model::Sonuc{true, "", 0};
  }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam&, const std::string&, int, const model::UrunListesi& u) override {
    ++cagri;
    return model::Sonuc{true, "", static_cast<int>(u.size())};
  }
};

using test::baslik;
using test::istek;
using test::yanit;

// It names no port, so the job routes must show the default 4001, and its two products make the
// count of 2 expected there.
constexpr const char* kGonder = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":"Çay"},{"pluNo":"2"}]})";

// The member order matters: the delivery service is built on the folder's path and the client, and
// the router is given a pointer to the service. Members are destroyed in reverse, so nothing goes
// away while something built on it is still there.
class RotaTest : public testing::Test {
 protected:
  TeslimciAyarlari ayarlar() const {
    TeslimciAyarlari a;
    a.depo.yol = GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi));
    a.yokla = [](const std::string&, int) -> Durum { return {}; };  // the scripted scale is there
    return a;
  }
  GeciciKlasor klasor_;
  SayanIstemci istemci_;
  // No worker: what is accepted stays waiting.
  Teslimci teslimci_{ayarlar(), istemci_};
  http::Yonlendirici router_ = api::NewHandler(istemci_, {}, {}, &teslimci_);
};

// The preference is matched as a whole name, whatever its case, anywhere in a comma-separated
// list, with or without a value or parameters. A longer name that merely contains it does not
// count.
TEST(Tercih, RespondAsync) {
  const struct {
    std::optional<std::string> alan;
    bool beklenen;
  } durumlar[] = {
      {std::nullopt, false},
      {"", false},
      {"respond-async", true},
      {"Respond-Async", true},
      {"RESPOND-ASYNC; foo=bar", true},
      {"wait=10, respond-async", true},
      {"wait=10,respond-async", true},
      {"handling=lenient, respond-async=1", true},
      {"return=minimal", false},
      {"respond-asyncx", false},
      {"x-respond-async", false},
      {R"(foo="a, respond-async", wait=5)", false},  // inside a quoted value
      {R"(foo="a\", respond-async", respond-async)", true},
      {"respond-async, wait=10", true},
  };
  // In the row with the backslash, the escaped quote does not end the quoted value, so the first
  // respond-async still belongs to foo. The second, after the real closing quote, is the one that
  // counts.
  for (const auto& d : durumlar) {
    EXPECT_EQ(istek::eszamansizIsteniyor(d.alan), d.beklenen) << d.alan.value_or("<none>");
  }
}

TEST(Tercih, IdempotencyKey) {
  // A missing key is valid and simply means no key; an empty one is refused below. The two must
  // not be treated alike.
  EXPECT_TRUE(istek::isAnahtari(std::nullopt));
  EXPECT_EQ(*istek::isAnahtari("a"), "a");
  // The longest key allowed, made of the last visible ASCII character, so both upper bounds are
  // tested at once.
  EXPECT_TRUE(istek::isAnahtari(std::string(255, '~')));
  for (const std::string& kotu : {std::string(), std::string(256, 'a'), std::string("a b"), std::string("a, b"),
                                 std::string("ş"), std::string("a\tb")}) {
    EXPECT_FALSE(istek::isAnahtari(kotu)) << kotu;
  }
}

TEST_F(RotaTest, BasliksizIstekTeslimsizleAyniCevabiAlir) {
  // A client of its own keeps the two routers apart; they share no state that could make their
  // answers agree by accident.
  SayanIstemci baskaIstemci;
  const http::Yonlendirici teslimsiz = api::NewHandler(baskaIstemci);
  const struct {
    const char* yontem;
    const char* hedef;
    const char* govde;
  } durumlar[] = {
      {"POST", "/v1/terazi/urunler", kGonder},
      {"POST", "/v1/terazi/urunler", R"({"ip":"x"})"},
      {"POST", "/v1/terazi/urunler", ""},
      {"DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})"},
      {"DELETE", "/v1/terazi/urunler", ""},
      {"GET", "/v1/terazi/bilgi?ip=127.0.0.1", ""},
      {"GET", "/v1/terazi/urunler", ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.hedef + " " + d.govde);
    // The key is sent but the preference is not. A key alone must not turn a request into a
    // delivery, nor change a byte of the answer.
    const HttpYanit a = yanit(router_, istek(d.yontem, d.hedef, d.govde, std::nullopt, "anahtar"));
    const HttpYanit b = yanit(teslimsiz, istek(d.yontem, d.hedef, d.govde));
    EXPECT_EQ(a.durum, b.durum);
    EXPECT_EQ(a.govde, b.govde);
    // Stops here on different sizes, because the loop below indexes both lists by the length of
    // the first. The headers must match in order as well.
    ASSERT_EQ(a.basliklar.size(), b.basliklar.size());
    for (std::size_t i = 0; i < a.basliklar.size(); ++i) {
      EXPECT_EQ(a.basliklar[i].ad, b.basliklar[i].ad);
      EXPECT_EQ(a.basliklar[i].deger, b.basliklar[i].deger);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(klasor_.yol(kDepoDosyasi))) << "no store without a delivery asked for";
}

TEST_F(RotaTest, KabulVeDogrulama) {
  const struct {
    const char* yontem;
    std::string govde;
    std::optional<std::string> anahtar;
    unsigned durum;
    const char* mesaj;  // for a refusal
  } durumlar[] = {
      {"POST", kGonder, std::nullopt, 202, nullptr},
      {"DELETE", R"({"ip":"127.0.0.1","port":4002})", std::nullopt, 202, nullptr},
      {"POST", R"({"ip":"127.0.0.1","urunler":[]})", std::nullopt, 400, "gönderilecek ürün listesi boş"},
      {"POST", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":" "}]})", std::nullopt, 400,
       "urunler[1]: pluNo zorunlu"},
      {"POST", R"({"ip":"127.0.0.1","urunler":[{"pluNo":1}]})", std::nullopt, 400, "geçersiz istek gövdesi"},
      {"DELETE", "", std::nullopt, 400, "geçersiz istek gövdesi"},
      {"DELETE", "{}", std::nullopt, 400, "ip zorunlu"},
      {"POST", kGonder, "a b", 400, "Idempotency-Key 1 ile 255 arasında görünür ASCII karakter olmalı"},
  };
  std::size_t kabul = 0;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.govde);
    HttpIstek i = istek(d.yontem, "/v1/terazi/urunler", d.govde, "respond-async", d.anahtar);
    // The router is called directly, not through yanit, because the kind of answer is itself
    // checked before it is resolved.
    auto r = router_(i);
    // A refusal at once; an accept from the store's thread, never through the scale work.
    ASSERT_FALSE(std::holds_alternative<http::ErtelenmisIs>(r)) << "no scale work";
    // Only an accept has to wait for the store. A refusal is decided from the request alone and
    // comes back as a finished answer.
    EXPECT_EQ(std::holds_alternative<http::SonrakiYanit>(r), d.durum == 202);
    const HttpYanit y = http::test::hemenYaDaSonra(std::move(r));
    EXPECT_EQ(y.durum, d.durum) << y.govde;
    if (d.durum == 202) {
      ++kabul;
      // The text searched for is 8 characters long and a job number has 12 digits. The number is
      // cut out first, then used to rebuild the whole body and the Location, so all three must
      // agree.
      const std::string isNo = y.govde.substr(y.govde.find("\"isNo\":\"") + 8, 12);
      EXPECT_EQ(y.govde, R"({"basarili":true,"isNo":")" + isNo + R"(","durum":"bekliyor"})" "\n");
      EXPECT_EQ(baslik(y, "Location"), "/v1/isler/" + isNo);
      EXPECT_EQ(baslik(y, "Preference-Applied"), "respond-async");
      EXPECT_EQ(baslik(y, "Content-Type"), "application/json; charset=utf-8");
    } else {
      // The synchronous route's own answer, its reason ("ayrinti") included where it has one.
      EXPECT_TRUE(y.govde.starts_with(std::string(R"({"basarili":false,"hataMesaji":")") + d.mesaj + "\""))
          << y.govde;
    }
  }
  auto isler = teslimci_.listele(model::IsFiltresi{});
  ASSERT_TRUE(isler);
  EXPECT_EQ(isler->size(), kabul) << "a refused request stores nothing";
  // Even the two accepted requests have not reached the scale: with no worker running, accepting
  // means storing and nothing more.
  EXPECT_EQ(istemci_.cagri.load(), 0);
}

TEST_F(RotaTest, AnahtarlaTekrar) {
  auto ilk = yanit(router_, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async", "siparis-42"));
  auto tekrar = yanit(router_, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async", "siparis-42"));
  auto baska = yanit(router_, istek("POST", "/v1/terazi/urunler",
                                    R"({"ip":"127.0.0.1","urunler":[{"pluNo":"3"}]})", "respond-async", "siparis-42"));
  EXPECT_EQ(ilk.durum, 202u);
  EXPECT_EQ(tekrar.durum, 202u);
  // The bodies can be equal only because no worker runs: the answer carries the job's present
  // state, which is still waiting both times.
  EXPECT_EQ(tekrar.govde, ilk.govde);
  EXPECT_EQ(baslik(tekrar, "Location"), baslik(ilk, "Location"));
  EXPECT_EQ(baska.durum, 409u);
  EXPECT_EQ(baska.govde, R"({"basarili":false,"hataMesaji":"bu anahtarla başka bir istek kabul edilmiş"})" "\n");
  EXPECT_EQ(teslimci_.listele(model::IsFiltresi{})->size(), 1u);
}

TEST_F(RotaTest, IsRotalari) {
  auto kabul = yanit(router_, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async"));
  const std::string yer = baslik(kabul, "Location");
  // The second job has another address and port, so the filter by scale has something to tell
  // apart. Being newer, it comes first in the lists below.
  auto sil = yanit(router_, istek("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.2","port":9})", "respond-async"));
  const std::string silYeri = baslik(sil, "Location");

  auto is = yanit(router_, istek("GET", yer));
  EXPECT_EQ(is.durum, 200u);
  EXPECT_NE(is.govde.find(R"("islem":"urunGonder","terazi":"127.0.0.1:4001","urunSayisi":2,"durum":"bekliyor","kabul":")"),
            std::string::npos) << is.govde;
  // A next try is given though none has been made, because this job is the head of its scale's
  // queue.
  EXPECT_NE(is.govde.find(R"("denemeSayisi":0,"sonrakiDeneme":")"), std::string::npos) << is.govde;
  EXPECT_EQ(is.govde.find("sonuc"), std::string::npos) << "no key without a value";
  EXPECT_EQ(is.govde.find("bitis"), std::string::npos);

  const struct {
    const char* hedef;
    unsigned durum;
    std::vector<std::string> yerler;  // of the jobs listed, in order
  } listeler[] = {
      {"/v1/isler", 200, {silYeri, yer}},
      {"/v1/isler?limit=1", 200, {silYeri}},
      {"/v1/isler?durum=bekliyor", 200, {silYeri, yer}},
      {"/v1/isler?durum=tamamlandi", 200, {}},
      {"/v1/isler?terazi=127.0.0.2:9", 200, {silYeri}},
      {"/v1/isler?terazi=127.0.0.1:4001", 200, {yer}},
      {"/v1/isler?durum=hepsi", 400, {}},
      {"/v1/isler?limit=0", 400, {}},
      {"/v1/isler?limit=501", 400, {}},
      {"/v1/isler?terazi=127.0.0.1", 400, {}},
      {"/v1/isler?durum=", 400, {}},
      {"/v1/isler?limit=", 400, {}},
      {"/v1/isler?limit", 400, {}},
      {"/v1/isler?durumlar=&limitsiz=", 200, {silYeri, yer}},
  };
  // The limit is accepted from 1 to 500, so 0 and 501 fail. A known parameter with an empty or
  // missing value is an error, not the same as leaving it out. The last row shows that names are
  // matched whole: durumlar and limitsiz are unknown and ignored.
  for (const auto& l : listeler) {
    SCOPED_TRACE(l.hedef);
    auto y = yanit(router_, istek("GET", l.hedef));
    EXPECT_EQ(y.durum, l.durum) << y.govde;
    if (l.durum != 200) continue;
    std::vector<std::string> bulunan;
    // Stepping 8 characters on puts the search past the key just found; without it the same job
    // would be found for ever.
    for (std::size_t p = 0; (p = y.govde.find("\"isNo\":\"", p)) != std::string::npos; p += 8) {
      bulunan.push_back("/v1/isler/" + y.govde.substr(p + 8, 12));
    }
    EXPECT_EQ(bulunan, l.yerler);
  }

  // The job is still waiting, as no worker runs, so it can be cancelled. The answer is the job
  // itself with its new state and an end time.
  auto iptal = yanit(router_, istek("DELETE", yer));
  EXPECT_EQ(iptal.durum, 200u);
  EXPECT_NE(iptal.govde.find(R"("durum":"iptal")"), std::string::npos) << iptal.govde;
  EXPECT_NE(iptal.govde.find(R"("bitis":")"), std::string::npos) << iptal.govde;
  // Cancelling again is not a silent success: the job is no longer waiting, so the answer is a
  // conflict.
  auto yine = yanit(router_, istek("DELETE", yer));
  EXPECT_EQ(yine.durum, 409u);
  EXPECT_EQ(yine.govde, R"({"basarili":false,"hataMesaji":"yalnız bekleyen bir iş iptal edilebilir"})" "\n");
  // A number nobody was given, a text that is no number, and zero all get the same answer, so a
  // malformed number is a 404 here and not a 400.
  for (const char* yok : {"/v1/isler/000000000099", "/v1/isler/abc", "/v1/isler/0"}) {
    auto y = yanit(router_, istek("GET", yok));
    EXPECT_EQ(y.durum, 404u) << yok;
    EXPECT_EQ(y.govde, R"({"basarili":false,"hataMesaji":"iş bulunamadı"})" "\n");
    EXPECT_EQ(yanit(router_, istek("DELETE", yok)).durum, 404u);
  }
  EXPECT_EQ(yanit(router_, istek("POST", yer)).durum, 405u);
  EXPECT_EQ(baslik(yanit(router_, istek("POST", yer)), "Allow"), "DELETE, GET, HEAD");

  auto durum = yanit(router_, istek("GET", "/v1/durum"));
  // One job is left waiting, the clear for the other scale. The cancelled one counts neither as
  // waiting nor as failed.
  EXPECT_NE(durum.govde.find(R"("teslimler":{"bekleyen":1,"basarisiz":0,"enEskiBekleyen":")"), std::string::npos)
      << durum.govde;
}

TEST_F(RotaTest, KullanilamayanDepoEszamanliIstegiEtkilemez) {
  // The file is spoilt before anything has opened it. The fixture's own service points at the same
  // path, which is why this test builds a service and a router of its own.
  GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), std::string(4096, 'z'));
  Teslimci bozuk(ayarlar(), istemci_);
  auto ac = bozuk.ac();
  ASSERT_FALSE(ac);
  const http::Yonlendirici r = api::NewHandler(istemci_, {}, {}, &bozuk);
  auto y = yanit(r, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async"));
  EXPECT_EQ(y.durum, 503u);
  // The answer carries the reason the opening gave, word for word, so the client and the operator
  // see the same text.
  EXPECT_EQ(y.govde, R"({"basarili":false,"hataMesaji":"servis hazır değil: )" + ac.error().metin() + "\"}\n");
  EXPECT_TRUE(ac.error().metin().starts_with("teslim deposu: ")) << ac.error().metin();
  EXPECT_EQ(yanit(r, istek("GET", "/v1/isler")).durum, 503u);
  // The same body without the preference needs no store, so it goes straight to the scale and
  // succeeds.
  auto es = yanit(r, istek("POST", "/v1/terazi/urunler", kGonder));
  EXPECT_EQ(es.durum, 200u) << es.govde;
  // The one call is the synchronous send; the refused delivery did not fall back to sending at
  // once.
  EXPECT_EQ(istemci_.cagri.load(), 1);
  auto d = yanit(r, istek("GET", "/v1/durum"));
  EXPECT_NE(d.govde.find("\"depoHatasi\":"), std::string::npos) << d.govde;
}

// A synchronous send goes behind the stored job of its scale; a clear of another scale
// does not wait for it.
TEST_F(RotaTest, EszamanliGonderimSakliIsinArkasindan) {
  // No worker runs here, so the stored job can only be delivered by the synchronous request that
  // finds it ahead of itself.
  auto kabul = yanit(router_, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async"));
  ASSERT_EQ(kabul.durum, 202u);
  const std::string yer = baslik(kabul, "Location");
  auto baska = yanit(router_, istek("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.2"})"));
  EXPECT_EQ(baska.durum, 200u);
  // One call, the clear itself. Had it run the other scale's stored job too, there would be two,
  // and the job would no longer be waiting.
  EXPECT_EQ(istemci_.cagri.load(), 1);
  EXPECT_NE(yanit(router_, istek("GET", yer)).govde.find(R"("durum":"bekliyor")"), std::string::npos);

  auto es = yanit(router_, istek("POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"9"}]})"));
  EXPECT_EQ(es.durum, 200u);
  // A count of 1 belongs to this request's single product. The stored job has two, so an answer
  // mixed up with it would show 2.
  EXPECT_EQ(es.govde, R"({"basarili":true,"islenenKayitSayisi":1})" "\n") << "the request's own answer";
  EXPECT_EQ(istemci_.cagri.load(), 3) << "the stored job, then the request";
  EXPECT_NE(yanit(router_, istek("GET", yer)).govde.find(R"("durum":"tamamlandi")"), std::string::npos);
}

// An information query that the scale answers brings its stored jobs forward.
TEST_F(RotaTest, BasariliBilgiSorgusuBekleyeniOneAlir) {
  // The first send fails as an unreachable scale would, and later ones succeed. The failure is a
  // result that says no, not an error of the call, and it is returned before the base class counts
  // it.
  class IlkiBasarisiz : public SayanIstemci {
   public:
    Sonuclu<model::Sonuc> UrunGonder(const Baglam& c, const std::string& ip, int port,
                                     const model::UrunListesi& u) override {
      if (++gonderim == 1) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
      return SayanIstemci::UrunGonder(c, ip, port, u);
    }
    std::atomic<int> gonderim{0};
  } istemci;
  TeslimciAyarlari a = ayarlar();
  // The wait after a first failure is made far longer than the 20 seconds the test allows. The
  // second try can then come in time only if the query brings it forward.
  a.ilkBekleme = std::chrono::hours(1);
  std::filesystem::remove(a.depo.yol);
  Teslimci t(a, istemci);
  const http::Yonlendirici r = api::NewHandler(istemci, {}, {}, &t);
  // Unlike the fixture's service, this one gets its worker, since the first try has to fail
  // without any request asking for it.
  t.baslat();
  auto kabul = yanit(r, istek("POST", "/v1/terazi/urunler", kGonder, "respond-async"));
  const std::string yer = baslik(kabul, "Location");
  auto durum = [&] { return yanit(r, istek("GET", yer)).govde; };
  // One deadline serves both waiting loops, so the test cannot hang, whichever step fails to
  // happen.
  const auto sonAn = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waiting again after its failed try (in the program the query and the try share the
  // one queue, so they never overlap).
  auto bekliyor = [&] {
    // Both conditions are read from one answer. Two separate requests could catch the job on
    // either side of a change and combine states that never existed together.
    const std::string d = durum();
    return d.find(R"("denemeSayisi":1)") != std::string::npos && d.find(R"("durum":"bekliyor")") != std::string::npos;
  };
  while (!bekliyor() && std::chrono::steady_clock::now() < sonAn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(bekliyor()) << durum();
  // This must come after the job is back to waiting, so that there is a planned try for the
  // scale's answer to move.
  ASSERT_EQ(yanit(r, istek("GET", "/v1/terazi/bilgi?ip=127.0.0.1")).durum, 200u);
  while (durum().find("tamamlandi") == std::string::npos && std::chrono::steady_clock::now() < sonAn)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(durum().find(R"("durum":"tamamlandi")"), std::string::npos) << durum();
}

}  // namespace
}  // namespace varnik::teslim
