// "GET /metrics": the text format's escaping and values, the duration classes, and the
// route through the router after scripted operations of every outcome, refusals, the
// queue, the stored deliveries and the access key.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/api/handler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/metrik_yazici.hpp"
#include "internal/api/metrikler.hpp"
#include "tests/api/api_testi.hpp"

namespace varnik::api {
namespace {

using namespace std::chrono_literals;
using http::ErtelenmisIs;
using http::HttpYanit;
using test::baslik;
using test::yonlendir;

// The access test configures this key and also sends it in the Authorization header, so both sides
// must come from this one constant.
constexpr const char* kAnahtar = "metrik-anahtari-0123456789";

// The sample lines of a text, keyed by name and labels as written.
std::map<std::string, std::string> ornekler(const std::string& metin) {
  // The map keeps one value per series: if a text repeats a series, the later line silently
  // replaces the earlier one, so these tests cannot notice duplicates.
  std::map<std::string, std::string> m;
  std::istringstream akis(metin);
  std::string satir;
  while (std::getline(akis, satir)) {
    // HELP and TYPE lines start with # and carry no value, so they are skipped along with blank
    // lines.
    if (satir.empty() || satir[0] == '#') continue;
    // Splitting at the last space keeps label values that contain spaces intact. A line with no
    // space at all gives npos, and the whole line then becomes both key and value, since npos + 1
    // wraps to 0.
    const auto bosluk = satir.rfind(' ');
    m[satir.substr(0, bosluk)] = satir.substr(bosluk + 1);
  }
  return m;
}

// The labels of a series as written (name{a="x",b="y"}); our values hold no escapes.
std::vector<std::pair<std::string, std::string>> etiketler(const std::string& seri) {
  // Pairs are returned in written order; a series without a brace gives an empty list because find
  // returns npos and the loop never starts.
  std::vector<std::pair<std::string, std::string>> e;
  auto i = seri.find('{');
  // At the top of each round i stands on the character before a label name, either the opening
  // brace or a comma. For name{a="x",b="y"} it goes from 4 to 10 to 16, where the closing brace
  // ends the loop.
  while (i != std::string::npos && i + 1 < seri.size() && seri[i] != '}') {
    const auto esit = seri.find("=\"", i + 1);
    // When no further label is found, esit is npos and esit + 2 wraps to 1, so this search yields
    // a meaningless position. The check below must therefore come before either value is used.
    const auto son = seri.find('"', esit + 2);
    if (esit == std::string::npos || son == std::string::npos) break;
    e.emplace_back(seri.substr(i + 1, esit - i - 1), seri.substr(esit + 2, son - esit - 2));
    i = son + 1;
  }
  return e;
}

// Label values escape backslash, quote and newline, while help texts escape only backslash and
// newline and leave quotes as they are. Each case holds the input, its label form and its help
// form.
TEST(MetrikYazici, KacisVeDegerler) {
  struct Vaka {
    std::string girdi, etiket, yardim;
  };
  // The last case puts a backslash directly before a newline and a quote. An implementation that
  // replaced newlines first and backslashes afterwards would double the backslash it had just
  // added, and would fail here.
  const std::vector<Vaka> vakalar = {
      {"düz ğüşiöç", "düz ğüşiöç", "düz ğüşiöç"},
      {"a\\b", "a\\\\b", "a\\\\b"},
      {"\"tırnak\"", "\\\"tırnak\\\"", "\"tırnak\""},
      {"iki\nsatır", "iki\\nsatır", "iki\\nsatır"},
      {"\\\n\"", "\\\\\\n\\\"", "\\\\\\n\""},
  };
  for (const auto& v : vakalar) {
    EXPECT_EQ(etiketDegeri(v.girdi), v.etiket) << v.girdi;
    EXPECT_EQ(yardimMetni(v.girdi), v.yardim) << v.girdi;
  }

  // Whole numbers carry no decimal point, and the long time value must keep its six decimals;
  // default stream formatting would shorten it to 1.79883e+09. The infinities and NaN have their
  // own spellings in the text format.
  const std::vector<std::pair<double, std::string>> degerler = {
      {0.05, "0.05"}, {1.0, "1"}, {120.0, "120"}, {0.006, "0.006"}, {1798827679.353358, "1798827679.353358"},
      {std::numeric_limits<double>::infinity(), "+Inf"}, {-std::numeric_limits<double>::infinity(), "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
  for (const auto& [d, metin] : degerler) EXPECT_EQ(metrikDegeri(d), metin);

  // The family header is written first and its samples follow in call order, one with labels and
  // one without.
  MetrikYazici y;
  y.aile("varnik_deneme_total", MetrikYazici::Tur::Sayac, "Bir \"deneme\"\nsayacı.")
      .ornek("varnik_deneme_total", {{"a", "x\"y"}, {"b", "z"}}, std::uint64_t{7})
      .ornek("varnik_deneme_total", std::uint64_t{0});
  // The whole text is compared, so header order, label order and the final newline all count.
  // Finishing takes the writer as an rvalue, and y is not used again afterwards.
  EXPECT_EQ(std::move(y).bitir(),
            "# HELP varnik_deneme_total Bir \"deneme\"\\nsayacı.\n"
            "# TYPE varnik_deneme_total counter\n"
            "varnik_deneme_total{a=\"x\\\"y\",b=\"z\"} 7\n"
            "varnik_deneme_total 0\n");
}

// Each duration falls into the first class whose bound it does not exceed; the
// histogram's buckets add them up.
TEST(IslemKaydi, SureSiniflari) {
  struct Vaka {
    std::chrono::milliseconds sure;
    std::string sinir;  // the smallest bucket that counts it
  };
  // The durations sit on both sides of a bound: 50 ms still belongs to 0.05 but 51 ms moves on to
  // 0.1, and 120001 ms passes the last finite bound and is counted only under +Inf.
  const std::vector<Vaka> vakalar = {{0ms, "0.05"},    {50ms, "0.05"},   {51ms, "0.1"},       {999ms, "1"},
                                     {1000ms, "1"},    {60000ms, "60"},  {60001ms, "120"},    {120000ms, "120"},
                                     {120001ms, "+Inf"}, {3600000ms, "+Inf"}};
  // These must stay in ascending order, because the loop below treats every bound after the
  // matching one as counting the duration too.
  const std::vector<std::string> sinirlar = {"0.05", "0.1", "0.25", "0.5", "1",   "2.5",
                                             "5",    "10",  "30",   "60",  "120", "+Inf"};
  for (const auto& v : vakalar) {
    // A fresh record for each case keeps the expected counts at exactly 1.
    auto kayit = std::make_shared<IslemKaydi>();
    IslemKaydi::Bekleyen(kayit).bitir(IslemSatiri{{}, IslemTuru::TumunuSil, "127.0.0.1:1", {}, 200, v.sure, ""});
    const model::KopruBilgisi kopru;
    // Only the counts per operation are filled in; the nullopt stands where the stored deliveries
    // would go.
    const auto metin = yazMetrikler({kopru, {}, kayit->turSayilari(), {}, std::nullopt, {}}).govde;
    const auto m = ornekler(metin);
    // Buckets are cumulative, so once the flag turns true it stays true. For 51 ms, le=0.05
    // expects 0, while le=0.1 and all later bounds expect 1.
    bool sayildi = false;
    for (const auto& s : sinirlar) {
      sayildi = sayildi || s == v.sinir;
      EXPECT_EQ(m.at("varnik_operation_duration_seconds_bucket{operation=\"tumunuSil\",le=\"" + s + "\"}"),
                sayildi ? "1" : "0")
          << v.sure.count() << " ms, le=" << s;
    }
    // The sum is in seconds although the record is given milliseconds: 51 ms becomes 0.051.
    EXPECT_EQ(m.at("varnik_operation_duration_seconds_sum{operation=\"tumunuSil\"}"),
              metrikDegeri(static_cast<double>(v.sure.count()) / 1000.0));
    EXPECT_EQ(m.at("varnik_operation_duration_seconds_count{operation=\"tumunuSil\"}"), "1");
    // An operation that never ran still has its series, with the value zero.
    EXPECT_EQ(m.at("varnik_operation_duration_seconds_count{operation=\"urunGonder\"}"), "0");
  }
}

// Sends requests through the real router while a recording client plays the scales, so the port in
// a request decides the outcome. GoogleTest builds a new fixture for each test, so no scripted
// client is shared between tests.
class MetrikRotasi : public ::testing::Test {
 protected:
  // Port 1 succeeds, 2 fails at the scale (502), 3 is not carried out (503).
  void SetUp() override {
    // An error result means the operation was not carried out, whereas a result whose first field
    // is false means the scale reported failure. Ports other than 1 and 3 all take the failing
    // path, which the label test relies on when it asks for ports up to 40.
    istemci_.sonucCevabi = [](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Sonuc> {
      if (c.port == 3) return hataDon("iletişim servisi yok");
      return model::Sonuc{c.port == 1, c.port == 1 ? "" : "terazi yanıt vermedi", 1};
    };
    istemci_.bilgiCevabi = [](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Bilgi> {
      if (c.port == 3) return hataDon("iletişim servisi yok");
      return model::Bilgi{c.port == 1, c.port == 1 ? "" : "terazi yanıt vermedi", "özet", "ham"};
    };
  }

  // The bridge's details are fixed so that their metrics can be checked exactly: the queue state
  // of 3 and 1 must come out as waiting 3 and running 1, and the version as the build label.
  http::Yonlendirici router(erisim::ErisimAyarlari erisim = {}) {
    model::KopruBilgisi kopru;
    kopru.surum = "1.2.3+deneme";
    kopru.kutuphaneYolu = "C:\\Varnik\\SDLSYNC.dll";
    kopru.ajanDurumu = [] { return model::AjanDurumu::Calisiyor; };
    kopru.kuyrukDurumu = [] { return model::KuyrukDurumu{3, 1}; };
    return NewHandler(istemci_, std::move(kopru), std::move(erisim));
  }

  // Returns the final status whichever way the router answers. A refusal comes back as a finished
  // reply, while an accepted operation comes back as a deferred job.
  static unsigned calistir(const http::Yonlendirici& r, std::string yontem, std::string hedef,
                           std::string govde = {}) {
    auto y = yonlendir(r, std::move(yontem), std::move(hedef), std::move(govde));
    if (auto* yanit = std::get_if<HttpYanit>(&y)) return yanit->durum;
    // The job runs here on the test's own thread. Without this call the scripted client would not
    // be asked and no outcome would arise to be counted.
    return std::get<ErtelenmisIs>(y)(Baglam()).durum;
  }

  // The metrics reply must be immediate: std::get throws if the router returns a deferred job
  // instead. Leaving yetki empty sends no Authorization value.
  static HttpYanit metrikler(const http::Yonlendirici& r, std::string yontem = "GET",
                             std::optional<std::string> yetki = std::nullopt) {
    http::HttpIstek istek;
    istek.yontem = std::move(yontem);
    istek.hedef = "/metrics";
    istek.host = "127.0.0.1:3005";
    istek.authorization = std::move(yetki);
    return std::get<HttpYanit>(r(istek));
  }

  // As a fixture member the client outlives the routers, which the tests hold as local variables.
  test::KaydedenIstemci istemci_;
};

std::string gonderGovdesi(int port) {
  return "{\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(port) + ",\"urunler\":[{\"pluNo\":\"1\",\"ad\":\"Elma\"}]}";
}

TEST_F(MetrikRotasi, IslemlerSonuclariylaRetlerVeKuyruk) {
  const auto r = router();
  // Ports 1, 1, 2 and 3 give two successes, one failure and one operation not carried out. The
  // assertion only rules out a refused body, which would make the counts below meaningless.
  for (int port : {1, 1, 2, 3}) ASSERT_NE(calistir(r, "POST", "/v1/terazi/urunler", gonderGovdesi(port)), 400u);
  ASSERT_EQ(calistir(r, "GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=2"), 502u);
  ASSERT_EQ(calistir(r, "DELETE", "/v1/terazi/urunler", "{\"ip\":\"127.0.0.1\",\"port\":3}"), 503u);
  // Broken JSON and an empty product list are each refused with 400, so that status must read 2,
  // while the send count stays at 4 because neither became an operation.
  ASSERT_EQ(calistir(r, "POST", "/v1/terazi/urunler", "{bozuk"), 400u);
  ASSERT_EQ(calistir(r, "POST", "/v1/terazi/urunler", "{\"ip\":\"127.0.0.1\",\"port\":1,\"urunler\":[]}"), 400u);
  // The body is valid, so the 403 can only come from the cross-site header. The request is built
  // by hand because calistir offers no way to set that header.
  http::HttpIstek baskaSite{"POST", "/v1/terazi/urunler", gonderGovdesi(1)};
  baskaSite.secFetchSite = "cross-site";
  ASSERT_EQ(std::get<HttpYanit>(r(baskaSite)).durum, 403u);

  const HttpYanit y = metrikler(r);
  EXPECT_EQ(y.durum, 200u);
  EXPECT_EQ(baslik(y, "Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  const auto m = ornekler(y.govde);
  // The duration count of 4 is 2 + 1 + 1, so operations that failed or were not carried out are
  // timed too. Statuses and outcomes that did not occur are expected as explicit zeros.
  const std::vector<std::pair<std::string, std::string>> beklenen = {
      {"varnik_operations_total{operation=\"urunGonder\",outcome=\"basarili\"}", "2"},
      {"varnik_operations_total{operation=\"urunGonder\",outcome=\"basarisiz\"}", "1"},
      {"varnik_operations_total{operation=\"urunGonder\",outcome=\"hazirDegil\"}", "1"},
      {"varnik_operations_total{operation=\"bilgiAl\",outcome=\"basarili\"}", "0"},
      {"varnik_operations_total{operation=\"bilgiAl\",outcome=\"basarisiz\"}", "1"},
      {"varnik_operations_total{operation=\"tumunuSil\",outcome=\"hazirDegil\"}", "1"},
      {"varnik_operation_duration_seconds_count{operation=\"urunGonder\"}", "4"},
      {"varnik_operation_duration_seconds_bucket{operation=\"urunGonder\",le=\"+Inf\"}", "4"},
      {"varnik_refused_requests_total{status=\"400\"}", "2"},
      {"varnik_refused_requests_total{status=\"403\"}", "1"},
      {"varnik_refused_requests_total{status=\"401\"}", "0"},
      {"varnik_operations_waiting", "3"},
      {"varnik_operations_running", "1"},
      {"varnik_library_loaded", "1"},
      {"varnik_agent_running", "1"},
      {"varnik_build_info{version=\"1.2.3+deneme\"}", "1"},
  };
  for (const auto& [ad, deger] : beklenen) {
    // Checked first so that a missing series fails with the whole text shown, instead of at()
    // throwing.
    ASSERT_TRUE(m.contains(ad)) << ad << "\n" << y.govde;
    EXPECT_EQ(m.at(ad), deger) << ad;
  }
  // Without deliveries none of their metrics.
  EXPECT_EQ(y.govde.find("varnik_deliveries"), std::string::npos);
  EXPECT_EQ(y.govde.find("varnik_scale_deliveries"), std::string::npos);

  // HEAD is served by the same route; the server leaves the body out.
  const HttpYanit bas = metrikler(r, "HEAD");
  EXPECT_EQ(bas.durum, 200u);
  EXPECT_EQ(baslik(bas, "Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
}

// Whatever the requests carry, the series stay the same ones: every label is one of a
// fixed set, and its value one of a fixed list.
TEST_F(MetrikRotasi, EtiketlerIstektenGelmez) {
  const auto r = router();
  // Only names with their labels are kept; the values are dropped because they are meant to change
  // between the two readings.
  const auto seriler = [&] {
    std::set<std::string> s;
    for (const auto& [ad, deger] : ornekler(metrikler(r).govde)) s.insert(ad);
    return s;
  };
  // Read before any operation has run, so the full set of series must already exist at zero.
  const std::set<std::string> once = seriler();
  for (int port = 1; port <= 40; ++port) {
    // The port cycles through 2, 3 and 1, reaching every scripted outcome, and the product name
    // holds a quote, a brace and a newline, which would disturb the text if it ever reached a
    // label. The replies are ignored; only the series matter.
    calistir(r, "POST", "/v1/terazi/urunler",
             "{\"ip\":\"127.0.0." + std::to_string(port) + "\",\"port\":" + std::to_string(port % 3 + 1) +
                 ",\"urunler\":[{\"pluNo\":\"" + std::to_string(9000 + port) + "\",\"ad\":\"x\\\"}\\n\"}]}");
    calistir(r, "GET", "/v1/terazi/bilgi?ip=127.0.0." + std::to_string(port) + "&port=" + std::to_string(port));
    calistir(r, "GET", "/yok/" + std::to_string(port) + "\"{}");
    calistir(r, "POST", "/v1/terazi/urunler", "{\"ip\":\"" + std::to_string(port) + "\"}");
  }
  // Equality fails both for a series that appeared and for one that vanished.
  EXPECT_EQ(seriler(), once);

  const std::set<std::string> sinirlar = {"0.05", "0.1", "0.25", "0.5", "1",   "2.5",
                                          "5",    "10",  "30",   "60",  "120", "+Inf"};
  // A new operation, outcome, refusal status or duration bound must be added here as well, or this
  // test fails.
  const std::map<std::string, std::set<std::string>> izinli = {
      {"operation", {"urunGonder", "bilgiAl", "tumunuSil"}},
      {"outcome", {"basarili", "basarisiz", "hazirDegil"}},
      {"status", {"400", "401", "403", "409", "415", "429"}},
      {"le", sinirlar},
      {"version", {"1.2.3+deneme"}},
  };
  for (const auto& seri : once) {
    for (const auto& [anahtar, deger] : etiketler(seri)) {
      ASSERT_TRUE(izinli.contains(anahtar)) << seri;
      EXPECT_TRUE(izinli.at(anahtar).contains(deger)) << seri;
    }
  }
}

// The same gate as every route: without the key 401, a wrong one 401, the right one 200.
TEST_F(MetrikRotasi, AnahtarGerekir) {
  erisim::ErisimAyarlari erisim;
  erisim.anahtar = kAnahtar;
  const auto r = router(std::move(erisim));
  struct Vaka {
    std::string yontem;
    std::optional<std::string> yetki;
    unsigned durum;
  };
  // Order matters: the three refused requests come before the first accepted one, so both accepted
  // replies must show exactly 3 for status 401.
  const std::vector<Vaka> vakalar = {{"GET", std::nullopt, 401},
                                     {"HEAD", std::nullopt, 401},
                                     {"GET", "Bearer yanlis-anahtar-0123456789", 401},
                                     {"GET", std::string("Bearer ") + kAnahtar, 200},
                                     {"HEAD", std::string("Bearer ") + kAnahtar, 200}};
  for (const auto& v : vakalar) {
    const HttpYanit y = metrikler(r, v.yontem, v.yetki);
    EXPECT_EQ(y.durum, v.durum) << v.yontem << " " << v.yetki.value_or("-");
    if (v.durum != 200) continue;
    // At this level the HEAD reply still carries the text, so it can be checked like the GET
    // reply.
    EXPECT_NE(y.govde.find("varnik_refused_requests_total{status=\"401\"} 3"), std::string::npos);
  }
}

TEST(Metrikler, SaklananTeslimler) {
  // A fixed present time makes the ages exact: a job from simdi - 90s must read 90.
  const model::Zaman simdi = std::chrono::system_clock::time_point(1'800'000'000s);
  const model::KopruBilgisi kopru;
  // beklenen lists only the lines a case is about; the other lines are not compared.
  struct Vaka {
    std::string ad;
    model::TeslimOzeti ozet;
    std::vector<std::pair<std::string, std::string>> beklenen;
  };
  // A summary made by hand: the scales' addresses are label texts only, nothing connects.
  model::TeslimOzeti dolu;
  dolu.bekleyen = 3;
  dolu.basarisiz = 1;
  dolu.enEskiBekleyen = simdi - 90s;
  // The figures per scale add up to the totals above: 2 + 1 waiting and 1 + 0 failed.
  dolu.teraziler = {{"192.168.1.20:4001", 2, simdi - 90s, std::nullopt, "", 1},
                    {"192.168.1.21:4001", 1, simdi - 5s, std::nullopt, "", 0}};
  // Only the error text is set, so the waiting count keeps its default and is still written as 0,
  // unlike in the next case.
  model::TeslimOzeti bozuk;
  bozuk.depoHatasi = "disk dolu";
  model::TeslimOzeti okunamayan;  // the count is unknown while the store cannot be read
  okunamayan.depoHatasi = "dosya kilitli";
  okunamayan.bekleyen = std::nullopt;
  model::TeslimOzeti ileride;  // a clock set back since the job was accepted
  ileride.bekleyen = 1;
  // The oldest job lies 10 seconds ahead of simdi, and its age must read 0 rather than -10.
  ileride.enEskiBekleyen = simdi + 10s;
  const std::vector<Vaka> vakalar = {
      {"boş", {}, {{"varnik_deliveries_waiting", "0"}, {"varnik_deliveries_oldest_waiting_age_seconds", "0"},
                   {"varnik_delivery_store_usable", "1"}}},
      {"dolu", dolu, {{"varnik_deliveries_waiting", "3"}, {"varnik_deliveries_failed", "1"},
                      {"varnik_deliveries_oldest_waiting_age_seconds", "90"},
                      {"varnik_scale_deliveries_waiting{scale=\"192.168.1.20:4001\"}", "2"},
                      {"varnik_scale_deliveries_failed{scale=\"192.168.1.20:4001\"}", "1"},
                      {"varnik_scale_deliveries_waiting{scale=\"192.168.1.21:4001\"}", "1"},
                      {"varnik_scale_deliveries_failed{scale=\"192.168.1.21:4001\"}", "0"}}},
      {"depo kullanılamıyor", bozuk, {{"varnik_delivery_store_usable", "0"}, {"varnik_deliveries_waiting", "0"}}},
      {"sayı bilinmiyor", okunamayan, {{"varnik_delivery_store_usable", "0"}}},
      {"geri alınmış saat", ileride, {{"varnik_deliveries_oldest_waiting_age_seconds", "0"}}},
  };
  for (const auto& v : vakalar) {
    const auto metin = yazMetrikler({kopru, {}, {}, {}, v.ozet, simdi}).govde;
    const auto m = ornekler(metin);
    for (const auto& [ad, deger] : v.beklenen) {
      ASSERT_TRUE(m.contains(ad)) << v.ad << ": " << ad << "\n" << metin;
      EXPECT_EQ(m.at(ad), deger) << v.ad << ": " << ad;
    }
    // The type line is expected even in the cases that have no scales.
    EXPECT_NE(metin.find("# TYPE varnik_scale_deliveries_waiting gauge\n"), std::string::npos) << v.ad;
    // This works in both directions: a known count must be written, and an unknown one must leave
    // its line out rather than show a misleading 0.
    EXPECT_EQ(m.contains("varnik_deliveries_waiting"), v.ozet.bekleyen.has_value()) << v.ad << "\n" << metin;
  }
}

}  // namespace
}  // namespace varnik::api
