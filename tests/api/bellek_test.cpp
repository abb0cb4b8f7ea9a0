// Memory running out while a route is served: answered 503 by the API with one log line,
// and the server goes on serving. The failures are made, not waited for: a scale client
// that throws std::bad_alloc, and an allocator of this program that refuses every block
// from a given size on while a test asks it to (armed only around the call under test).

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <variant>

#include "internal/istek/govde_metni.hpp"
#include "internal/api/handler.hpp"
#include "internal/ortak/log.hpp"
#include "tests/api/api_testi.hpp"
#include "tests/api/sikistirma.hpp"
#include "tests/http/calisan_sunucu.hpp"
#include "tests/http/test_istemcisi.hpp"

namespace {

// Blocks of at least this many bytes are refused; none while it is at its maximum.
std::atomic<std::size_t> gReddedilenBoy{static_cast<std::size_t>(-1)};

void* ayir(std::size_t n) {
  if (n >= gReddedilenBoy.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return ayir(n); }
void* operator new[](std::size_t n) { return ayir(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace varnik::api {
namespace {

using http::ErtelenmisIs;
using http::HttpIstek;
using http::HttpYanit;
using http::Yonlendirici;
using http::Yonlendirme;
using test::yonlendir;

constexpr std::string_view kBellekYaniti =
    "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: bellek yetersiz\"}\n";

// Refuses large blocks for as long as it lives.
class BuyukAyirmaReddi {
 public:
  explicit BuyukAyirmaReddi(std::size_t boy) { gReddedilenBoy = boy; }
  ~BuyukAyirmaReddi() { gReddedilenBoy = static_cast<std::size_t>(-1); }
  BuyukAyirmaReddi(const BuyukAyirmaReddi&) = delete;
  BuyukAyirmaReddi& operator=(const BuyukAyirmaReddi&) = delete;
};

// Makes the client throw std::bad_alloc from as many of the next calls as it is told to,
// as a client whose own allocation failed would; the other calls succeed.
class AtanTerazi {
 public:
  std::atomic<int> atilacak{0};

  explicit AtanTerazi(test::KaydedenIstemci& istemci) {
    istemci.bilgiCevabi = [this](const test::KaydedenIstemci::Cagri&) -> Sonuclu<model::Bilgi> {
      belki();
      return model::Bilgi{true, {}, "özet", "ham"};
    };
    istemci.sonucCevabi = [this](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Sonuc> {
      belki();
      return model::Sonuc{true, {}, static_cast<std::int32_t>(c.urunler.size())};
    };
  }

 private:
  void belki() {
    if (atilacak.fetch_sub(1) > 0) throw std::bad_alloc();
  }
};

std::string logYolu() {
  return (std::filesystem::temp_directory_path() / "varnik_bellek_test.log").string();
}

// The log is this program's own file; each test counts the lines it added.
class Bellek : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::remove(logYolu());
    ASSERT_TRUE(logDosyayaYonlendir(logYolu()));
  }
  void SetUp() override { isaretle(); }
  // From here on lines count as new.
  void isaretle() { logBasi_ = logMetni().size(); }

  static std::string logMetni() {
    std::ifstream f(logYolu(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string yeniLog() const { return logMetni().substr(logBasi_); }

  test::KaydedenIstemci istemci;
  AtanTerazi terazi{istemci};
  Yonlendirici router = NewHandler(istemci);
  std::size_t logBasi_ = 0;
};

std::size_t satirSayisi(std::string_view metin) {
  std::size_t n = 0;
  for (char c : metin) n += c == '\n';
  return n;
}

// The client throws inside the deferred work of each route.
TEST_F(Bellek, IstemcidenBadAlloc503VeBirSatir) {
  const struct {
    const char* yontem;
    const char* hedef;
    const char* govde;
  } durumlar[] = {
      {"POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2"}]})"},
      {"GET", "/v1/terazi/bilgi?ip=127.0.0.1", ""},
      {"DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.yontem);
    isaretle();
    terazi.atilacak = 1;
    auto y = yonlendir(router, d.yontem, d.hedef, d.govde);
    auto* is = std::get_if<ErtelenmisIs>(&y);
    ASSERT_NE(is, nullptr);
    const HttpYanit yanit = (*is)(Baglam());
    EXPECT_EQ(yanit.durum, 503u);
    EXPECT_EQ(yanit.govde, kBellekYaniti);
    const std::string log = yeniLog();
    EXPECT_EQ(satirSayisi(log), 1u) << log;
    EXPECT_NE(log.find(std::string(d.yontem) + " /v1/terazi/"), std::string::npos) << log;
    EXPECT_NE(log.find("bellek yetersiz"), std::string::npos) << log;

    // The next request is served as usual.
    auto y2 = yonlendir(router, d.yontem, d.hedef, d.govde);
    ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y2));
    EXPECT_EQ(std::get<ErtelenmisIs>(y2)(Baglam()).durum, 200u);
  }
}

// The allocation fails while the body is decoded and the products are prepared: a
// product name larger than any block the decoder or the list otherwise asks for.
TEST_F(Bellek, CozmedeBadAlloc503VeIstemciyeUlasmaz) {
  const std::string ad(300 * 1024, 'a');
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2","ad":")" + ad + R"("}]})";
  {
    HttpIstek istek{"POST", "/v1/terazi/urunler", govde};
    Yonlendirme y;
    {
      const BuyukAyirmaReddi red(256 * 1024);
      y = router(istek);
    }
    auto* yanit = std::get_if<HttpYanit>(&y);
    ASSERT_NE(yanit, nullptr) << "the work was deferred";
    EXPECT_EQ(yanit->durum, 503u);
    EXPECT_EQ(yanit->govde, kBellekYaniti);
  }
  EXPECT_EQ(istemci.cagriSayisi(), 0u);
  EXPECT_EQ(satirSayisi(yeniLog()), 1u) << yeniLog();

  // Without the refusal the same request goes through.
  auto y = yonlendir(router, "POST", "/v1/terazi/urunler", govde);
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
  const HttpYanit yanit = std::get<ErtelenmisIs>(y)(Baglam());
  EXPECT_EQ(yanit.durum, 200u);
  EXPECT_EQ(yanit.govde, "{\"basarili\":true,\"islenenKayitSayisi\":2}\n");
}

// The operation record shows a send that ran out of memory in its work as answered 503
// with the answer's message; one that ran out while its body was decoded never became an
// operation, as a request that fails validation does not.
TEST_F(Bellek, IslemKaydinda503VeMesaji) {
  const std::string ad(300 * 1024, 'a');
  {
    HttpIstek istek{"POST", "/v1/terazi/urunler",
                    R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":")" + ad + R"("}]})"};
    Yonlendirme y;
    {
      const BuyukAyirmaReddi red(256 * 1024);
      y = router(istek);
    }
    ASSERT_TRUE(std::holds_alternative<HttpYanit>(y));
  }
  terazi.atilacak = 1;
  auto y = yonlendir(router, "POST", "/v1/terazi/urunler", R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"},{"pluNo":"2"}]})");
  ASSERT_TRUE(std::holds_alternative<ErtelenmisIs>(y));
  EXPECT_EQ(std::get<ErtelenmisIs>(y)(Baglam()).durum, 503u);

  auto d = yonlendir(router, "GET", "/v1/durum");
  auto* yanit = std::get_if<HttpYanit>(&d);
  ASSERT_NE(yanit, nullptr);
  rapidjson::Document json;
  json.Parse(yanit->govde.c_str(), yanit->govde.size());
  ASSERT_FALSE(json.HasParseError()) << yanit->govde;
  const auto& islemler = json["islemler"];
  EXPECT_EQ(islemler["toplam"].GetUint64(), 1u) << yanit->govde;
  EXPECT_EQ(islemler["hazirDegil"].GetUint64(), 1u) << yanit->govde;
  EXPECT_EQ(json["bekleyen"].GetUint64(), 0u) << yanit->govde;
  const auto& son = json["sonIslemler"];
  ASSERT_EQ(son.Size(), 1u) << yanit->govde;
  EXPECT_EQ(son[0]["durum"].GetUint(), 503u);
  EXPECT_EQ(son[0]["urunSayisi"].GetUint64(), 2u);
  EXPECT_STREQ(son[0]["mesaj"].GetString(), "servis hazır değil: bellek yetersiz");
}

// Through the real server: the answer is the API's, not the server's plain 500, and the
// same connection goes on to be served.
TEST_F(Bellek, SunucuHizmeteDevamEder) {
  test::CalisanSunucu sunucu(router);
  test::TestIstemcisi baglanti(sunucu.port());
  ASSERT_TRUE(baglanti.bagli());
  terazi.atilacak = 1;
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})";
  ASSERT_TRUE(baglanti.gonder(test::istekMetni("POST", "/v1/terazi/urunler", govde)));
  auto ilk = baglanti.yanitAl();
  ASSERT_TRUE(ilk);
  EXPECT_EQ(ilk->result_int(), 503u);
  EXPECT_EQ(ilk->body(), kBellekYaniti);

  ASSERT_TRUE(baglanti.gonder(test::istekMetni("GET", "/v1/terazi/bilgi?ip=127.0.0.1")));
  auto ikinci = baglanti.yanitAl();
  ASSERT_TRUE(ikinci);
  EXPECT_EQ(ikinci->result_int(), 200u);

  const std::string log = yeniLog();
  EXPECT_EQ(log.find("beklenmeyen"), std::string::npos) << log;
  EXPECT_EQ(satirSayisi(log), 1u) << log;
}

// A compressed bomb is opened no further than the limit: with every block beyond the
// limit and a few bytes refused, it still gets the too-large answer rather than running
// out of memory, while a body that opens to exactly the limit is still decoded.
TEST_F(Bellek, SikistirmaBombasiSiniriAsmadanReddedilir) {
  const std::string bomba = test::gzipUyesi(std::string(256u * 1024 * 1024, ' '));
  std::string tam = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})";
  tam.resize(istek::kGovdeSiniri, ' ');
  const std::string tamSikistirilmis = test::zlibBicimi(tam);
  tam.clear();
  tam.shrink_to_fit();

  auto gonder = [&](const std::string& govde, const char* kodlama) {
    HttpIstek istek{"POST", "/v1/terazi/urunler", govde};
    istek.icerikKodlamasi = kodlama;
    BuyukAyirmaReddi red(istek::kGovdeSiniri + 64);
    return router(istek);
  };
  auto y = gonder(bomba, "gzip");
  ASSERT_TRUE(std::holds_alternative<HttpYanit>(y));
  EXPECT_EQ(std::get<HttpYanit>(y).govde,
            "{\"basarili\":false,\"hataMesaji\":\"istek gövdesi çok büyük\",\"ayrinti\":\"gzip ile açılan gövde 32 "
            "MiB sınırını aşıyor\"}\n");
  y = gonder(tamSikistirilmis, "deflate");
  auto* is = std::get_if<ErtelenmisIs>(&y);
  ASSERT_NE(is, nullptr) << std::get<HttpYanit>(y).govde;
  EXPECT_EQ((*is)(Baglam()).durum, 200u);
  EXPECT_EQ(istemci.cagriSayisi(), 1u);
  EXPECT_EQ(yeniLog().find("bellek yetersiz"), std::string::npos) << yeniLog();
}

}  // namespace
}  // namespace varnik::api
