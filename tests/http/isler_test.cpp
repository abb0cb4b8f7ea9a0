/*
 * Runs short work on IsIplikleri until its count falls to zero, then one piece that ends only on a
 * stop request, to show that hepsiniBitir() requests the stop, waits for the work and leaves
 * baslat() refusing more.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/api/http_isler.hpp"

namespace varnik::api::detay {
namespace {

using namespace std::chrono_literals;

TEST(IsIplikleri, BitenIplikToplanirCalisaniBitirIptalEdipBekler) {
  IsIplikleri isler;
  std::atomic<int> bitenler{0};
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(isler.baslat(std::stop_source(), [&] { ++bitenler; }));
  }
  // Finished threads are joined by the collector as they end, not kept until the stop.
  for (int i = 0; i < 1000 && isler.sayi() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(isler.sayi(), 0u);
  EXPECT_EQ(bitenler.load(), 20);

  std::stop_source iptal;
  std::atomic<bool> iptalGordu{false};
  // The token comes from the same stop source that baslat() receives, so the loop ends only once
  // that source is asked to stop.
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

}  // namespace
}  // namespace varnik::api::detay
