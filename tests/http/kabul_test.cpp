// The accept loop: a failure that passes by itself is retried and serving goes on; any
// other failure ends the listening with its error, as a failed bind does.

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include <atomic>
#include <string>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

namespace aerr = boost::asio::error;

// The first accepted connection fails with `kod`, every later one is served.
http::SunucuAyarlari birKezBasarisiz(std::atomic<int>& kalan, int kod) {
  http::SunucuAyarlari a = yerelAyarlar();
  a.kabulHatasi = [&kalan, kod] { return kalan.fetch_sub(1) > 0 ? kod : 0; };
  return a;
}

TEST(KabulDongusu, GeciciHatadaYenidenDener) {
  const struct {
    const char* ad;
    int kod;
  } durumlar[] = {
      {"tanıtıcı kalmadı", aerr::no_descriptors},
      {"tampon kalmadı", aerr::no_buffer_space},
      {"bellek kalmadı", aerr::no_memory},
      {"bağlantı kabulden önce koptu", aerr::connection_aborted},
      {"bağlantı kabulden önce sıfırlandı", aerr::connection_reset},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::atomic<int> kalan{1};
    CalisanSunucu s(yankila, birKezBasarisiz(kalan, d.kod));
    ASSERT_NE(s.port(), 0);
    {
      TestIstemcisi dusen(s.port());
      ASSERT_TRUE(dusen.gonder(istekMetni("GET", "/a")));
      const auto son = dusen.sonuBekle();
      EXPECT_TRUE(son == TestIstemcisi::Son::kapandi || son == TestIstemcisi::Son::sifirlandi);
    }
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/b")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "GET /b ");
    EXPECT_FALSE(s.dinleSonucu(std::chrono::milliseconds(0)));
  }
}

TEST(KabulDongusu, KaliciHataDinlemeyiHatasiylaBitirir) {
  const struct {
    const char* ad;
    int kod;
  } durumlar[] = {
      {"geçersiz tanıtıcı", aerr::bad_descriptor},
      {"soket değil", aerr::not_socket},
      {"geçersiz argüman", aerr::invalid_argument},
      {"erişim reddedildi", aerr::access_denied},
      {"geçersiz adres alanı", aerr::fault},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::atomic<int> kalan{1};
    CalisanSunucu s(yankila, birKezBasarisiz(kalan, d.kod));
    ASSERT_NE(s.port(), 0);
    TestIstemcisi dusen(s.port());
    ASSERT_TRUE(dusen.gonder(istekMetni("GET", "/a")));
    const auto sonuc = s.dinleSonucu(10s);
    ASSERT_TRUE(sonuc) << "dinleme bitmedi";
    ASSERT_FALSE(*sonuc);
    const boost::system::error_code ec(d.kod, boost::system::system_category());
    EXPECT_EQ(sonuc->error().metin(), "\"127.0.0.1:0\" adresinde bağlantı kabul edilemedi: " + ec.message());
    ASSERT_TRUE(sonuc->error().neden());
    EXPECT_EQ(sonuc->error().neden()->sistemKodu(), static_cast<std::uint32_t>(d.kod));
    // Nothing listens any more.
    TestIstemcisi sonraki(s.port());
    EXPECT_FALSE(sonraki.bagli() && sonraki.gonder(istekMetni("GET", "/b")) && sonraki.yanitAl(false, 2s));
  }
}

}  // namespace
}  // namespace varnik::test
