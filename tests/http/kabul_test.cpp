// The accept loop: a failure that passes by itself is retried and serving goes on; any
// other failure ends the listening with its error, as a failed bind does.

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>

#include "calisan_sunucu.hpp"
#include "internal/ortak/sistem.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

namespace aerr = boost::asio::error;

// An accept failure by what it means and its code.
struct KabulHatasi {
  const char* ad;
  int kod;

  friend void PrintTo(const KabulHatasi& h, std::ostream* os) { *os << h.ad; }
};

// A server whose first accepted connection fails with the case's code, every later one is
// served; a client has connected, so that failure has happened or is about to.
class BirKezBasarisizKabul : public ::testing::TestWithParam<KabulHatasi> {
 protected:
  BirKezBasarisizKabul() : sunucu_(yankila, ayarlar()) {}

  void SetUp() override {
    ASSERT_NE(sunucu_.port(), 0);
    dusen_.emplace(sunucu_.port());
    ASSERT_TRUE(dusen_->gonder(istekMetni("GET", "/a")));
  }

  http::SunucuAyarlari ayarlar() {
    http::SunucuAyarlari a = yerelAyarlar();
    a.kabulHatasi = [this, kod = GetParam().kod] { return kalan_.fetch_sub(1) > 0 ? kod : 0; };
    return a;
  }

  std::atomic<int> kalan_{1};
  CalisanSunucu sunucu_;
  std::optional<TestIstemcisi> dusen_;
};

using GeciciKabulHatasi = BirKezBasarisizKabul;
using KaliciKabulHatasi = BirKezBasarisizKabul;

// Failures that pass by themselves: the loop retries and serving goes on.
INSTANTIATE_TEST_SUITE_P(KabulDongusu, GeciciKabulHatasi,
                         ::testing::Values(KabulHatasi{"tanıtıcı kalmadı", aerr::no_descriptors},
                                           KabulHatasi{"tampon kalmadı", aerr::no_buffer_space},
                                           KabulHatasi{"bellek kalmadı", aerr::no_memory},
                                           KabulHatasi{"bağlantı kabulden önce koptu", aerr::connection_aborted},
                                           KabulHatasi{"bağlantı kabulden önce sıfırlandı", aerr::connection_reset}));

// Any other failure ends the listening with its error.
INSTANTIATE_TEST_SUITE_P(KabulDongusu, KaliciKabulHatasi,
                         ::testing::Values(KabulHatasi{"geçersiz tanıtıcı", aerr::bad_descriptor},
                                           KabulHatasi{"soket değil", aerr::not_socket},
                                           KabulHatasi{"geçersiz argüman", aerr::invalid_argument},
                                           KabulHatasi{"erişim reddedildi", aerr::access_denied},
                                           KabulHatasi{"geçersiz adres alanı", aerr::fault}));

TEST_P(GeciciKabulHatasi, YenidenDener) {
  const auto son = dusen_->sonuBekle();
  EXPECT_TRUE(son == TestIstemcisi::Son::kapandi || son == TestIstemcisi::Son::sifirlandi);
  dusen_.reset();
  TestIstemcisi c(sunucu_.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/b")));
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->body(), "GET /b ");
  EXPECT_FALSE(sunucu_.dinleSonucu(std::chrono::milliseconds(0)));
}

TEST_P(KaliciKabulHatasi, DinlemeyiHatasiylaBitirir) {
  const int kod = GetParam().kod;
  const auto sonuc = sunucu_.dinleSonucu(10s);
  ASSERT_TRUE(sonuc) << "dinleme bitmedi";
  ASSERT_FALSE(*sonuc);
  // The system's own text for the number, as for every system error (not the networking
  // library's, which under Wine is "Unknown error (10038)" and the like).
  EXPECT_EQ(sonuc->error().metin(),
            "\"127.0.0.1:0\" adresinde bağlantı kabul edilemedi: " + sistemMesaji(static_cast<std::uint32_t>(kod)));
  ASSERT_TRUE(sonuc->error().neden());
  EXPECT_EQ(sonuc->error().neden()->sistemKodu(), static_cast<std::uint32_t>(kod));
  // Nothing listens any more.
  TestIstemcisi sonraki(sunucu_.port());
  EXPECT_FALSE(sonraki.bagli() && sonraki.gonder(istekMetni("GET", "/b")) && sonraki.yanitAl(false, 2s));
}

}  // namespace
}  // namespace varnik::test
