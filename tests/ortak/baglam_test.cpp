#include "internal/ortak/baglam.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace varnik {
namespace {

using namespace std::chrono_literals;

TEST(Baglam, SureDolunca) {
  Baglam b = Baglam::sureli(Baglam(), 30ms);
  EXPECT_FALSE(b.hata());
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock k(m);
  EXPECT_FALSE(b.bekle(cv, k, [] { return false; }));
  ASSERT_TRUE(b.hata());
  EXPECT_EQ(b.hata()->metin(), "context deadline exceeded");
}

TEST(Baglam, IptalBeklemeyiBitirir) {
  std::stop_source kaynak;
  Baglam b = Baglam::sureli(Baglam(kaynak.get_token(), Baglam::Saat::time_point::max()), 60s);
  std::jthread iptalci([&] {
    std::this_thread::sleep_for(20ms);
    kaynak.request_stop();
  });
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock k(m);
  const auto bas = Baglam::Saat::now();
  EXPECT_FALSE(b.bekle(cv, k, [] { return false; }));
  EXPECT_LT(Baglam::Saat::now() - bas, 10s);
  ASSERT_TRUE(b.hata());
  EXPECT_EQ(b.hata()->metin(), "context canceled");
}

TEST(Baglam, AltBaglamUstunSonAniniGecmez) {
  Baglam ust = Baglam::sureli(Baglam(), 1s);
  Baglam alt = Baglam::sureli(ust, 60s);
  EXPECT_EQ(alt.sonAn(), ust.sonAn());
  EXPECT_FALSE(Baglam().hata());
}

}  // namespace
}  // namespace varnik
