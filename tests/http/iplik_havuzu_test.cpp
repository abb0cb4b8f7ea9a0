#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "internal/http/iplik_havuzu.hpp"

namespace varnik::http::detay {
namespace {

using namespace std::chrono_literals;

// Counts arrivals; a wait is bounded, so a piece of work that never runs fails the test
// instead of hanging it.
class Sayac {
 public:
  void gel() {
    std::lock_guard k(mu_);
    ++n_;
    cv_.notify_all();
  }
  bool bekle(int n) {
    std::unique_lock k(mu_);
    return cv_.wait_for(k, 10s, [&] { return n_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int n_ = 0;
};

TEST(IplikHavuzu, BitenIplikToplanirCalisaniBitirIptalEdipBekler) {
  IplikHavuzu isler;
  std::atomic<int> bitenler{0};
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(isler.baslat(std::stop_source(), [&] { ++bitenler; }));
  }
  for (int i = 0; i < 1000 && isler.sayi() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(isler.sayi(), 0u);
  EXPECT_EQ(bitenler.load(), 20);

  std::stop_source iptal;
  std::atomic<bool> iptalGordu{false};
  ASSERT_TRUE(isler.baslat(iptal, [&, t = iptal.get_token()] {
    while (!t.stop_requested()) std::this_thread::sleep_for(1ms);
    iptalGordu = true;
  }));
  EXPECT_EQ(isler.sayi(), 1u);
  isler.hepsiniBitir();
  EXPECT_TRUE(iptalGordu.load());
  EXPECT_EQ(isler.sayi(), 0u);

  auto sonra = isler.baslat(std::stop_source(), [] {});
  ASSERT_FALSE(sonra);
  EXPECT_EQ(sonra.error().metin(), "sunucu kapanıyor");
}

TEST(IplikHavuzu, HicBirIsBaskasininArkasindaBeklemezBostakiIplikYenidenKullanilir) {
  // What the work touches outlives the threads (declared before them).
  Sayac gelenler;
  std::atomic<int> bulusanlar{0};
  std::mutex mu;
  std::set<std::thread::id> kimler;
  Sayac bitenler;
  IplikHavuzu isler(2, 1s);

  // Eight pieces of work that each wait for all eight: they only meet if all run at once.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(isler.baslat(std::stop_source(), [&] {
      gelenler.gel();
      if (gelenler.bekle(8)) ++bulusanlar;
    }));
  }
  for (int i = 0; i < 3000 && isler.sayi() > 0; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(isler.sayi(), 0u);
  EXPECT_EQ(bulusanlar.load(), 8);
  // Two of the eight threads stay for more work; the others leave and are joined.
  for (int i = 0; i < 1000 && isler.iplikSayisi() > 2; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_LE(isler.iplikSayisi(), 2u);

  // One piece after another: the idle threads take them, no new one is started.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(isler.baslat(std::stop_source(), [&] {
      {
        std::lock_guard k(mu);
        kimler.insert(std::this_thread::get_id());
      }
      bitenler.gel();
    }));
    ASSERT_TRUE(bitenler.bekle(i + 1));
    // The work counts itself done before its thread is idle again: the next piece may
    // only come once the thread is back, or it rightly gets a new one.
    for (int j = 0; j < 1000 && isler.sayi() > 0; ++j) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(isler.sayi(), 0u);
  }
  EXPECT_LE(kimler.size(), 2u);
  EXPECT_LE(isler.iplikSayisi(), 2u);

  // Idle threads leave after their wait and are joined.
  for (int i = 0; i < 2000 && isler.iplikSayisi() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(isler.iplikSayisi(), 0u);
  std::atomic<bool> calisti{false};
  ASSERT_TRUE(isler.baslat(std::stop_source(), [&] { calisti = true; }));
  isler.hepsiniBitir();
  EXPECT_TRUE(calisti.load());
}

}  // namespace
}  // namespace varnik::http::detay
