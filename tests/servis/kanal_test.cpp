// The channels the service's state machine is built on.

#include "cmd/api/kanal.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stop_token>
#include <thread>
#include <vector>

namespace varnik {
namespace {

using namespace std::chrono_literals;

constexpr auto kSabir = 20s;
constexpr auto kGozlem = 100ms;

TEST(Kanal, OdasizGondermeAlinanaKadarBekler) {
  Kanal<int> k;
  auto gonderen = std::async(std::launch::async, [&] { return k.gonder(7); });
  EXPECT_EQ(gonderen.wait_for(kGozlem), std::future_status::timeout);
  EXPECT_EQ(k.al(), 7);
  ASSERT_EQ(gonderen.wait_for(kSabir), std::future_status::ready);
  EXPECT_TRUE(gonderen.get());
}

TEST(Kanal, OdaDolunacaKadarBeklemez) {
  Kanal<int> k(2);
  EXPECT_TRUE(k.gonder(1));
  EXPECT_TRUE(k.gonder(2));
  auto ucuncu = std::async(std::launch::async, [&] { return k.gonder(3); });
  EXPECT_EQ(ucuncu.wait_for(kGozlem), std::future_status::timeout);
  EXPECT_EQ(k.al(), 1);
  ASSERT_EQ(ucuncu.wait_for(kSabir), std::future_status::ready);
  EXPECT_EQ(k.al(), 2);
  EXPECT_EQ(k.al(), 3);
}

TEST(Kanal, Kapatma) {
  // Values already held stay receivable; then the end shows.
  Kanal<int> odali(3);
  odali.gonder(1);
  odali.gonder(2);
  odali.kapat();
  EXPECT_FALSE(odali.gonder(3));
  EXPECT_EQ(odali.al(), 1);
  EXPECT_EQ(odali.al(), 2);
  EXPECT_EQ(odali.al(), std::nullopt);

  // A rendezvous sender still waiting learns that nobody took its value.
  Kanal<int> odasiz;
  auto gonderen = std::async(std::launch::async, [&] { return odasiz.gonder(1); });
  EXPECT_EQ(gonderen.wait_for(kGozlem), std::future_status::timeout);
  odasiz.kapat();
  ASSERT_EQ(gonderen.wait_for(kSabir), std::future_status::ready);
  EXPECT_FALSE(gonderen.get());
  EXPECT_EQ(odasiz.al(), std::nullopt);
}

// serve's errCh: the listener's result, or nothing once the stop signal fires first; a
// value that is there is taken whatever the signal.
TEST(Kanal, DurdurulabilirAlma) {
  Kanal<int> k(1);
  std::stop_source dur;
  auto alan = std::async(std::launch::async, [&] { return k.al(dur.get_token()); });
  EXPECT_EQ(alan.wait_for(kGozlem), std::future_status::timeout);
  dur.request_stop();
  ASSERT_EQ(alan.wait_for(kSabir), std::future_status::ready);
  EXPECT_EQ(alan.get(), std::nullopt);

  EXPECT_TRUE(k.gonder(5));
  EXPECT_EQ(k.al(dur.get_token()), 5);
}

TEST(Kanal, IlkGelenHazirOlaniAlir) {
  Kanal<int> a(1);
  Kanal<std::string> b(1);

  b.gonder("b");
  auto r = ilkGelen(a, b);
  ASSERT_EQ(r.index(), 1u);
  EXPECT_EQ(std::get<1>(r), "b");

  a.gonder(1);
  b.gonder("ikisi de hazır");
  r = ilkGelen(a, b);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(std::get<0>(r), 1);
  r = ilkGelen(a, b);
  ASSERT_EQ(r.index(), 1u);

  a.kapat();
  r = ilkGelen(a, b);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(std::get<0>(r), std::nullopt);
}

// A rendezvous sender is found by a waiting ilkGelen, and its send completes only then.
TEST(Kanal, IlkGelenSonradanGeleniBekler) {
  Kanal<int> a;
  Kanal<int> b;
  auto secen = std::async(std::launch::async, [&] { return ilkGelen(a, b); });
  EXPECT_EQ(secen.wait_for(kGozlem), std::future_status::timeout);
  EXPECT_TRUE(b.gonder(42));
  ASSERT_EQ(secen.wait_for(kSabir), std::future_status::ready);
  auto r = secen.get();
  ASSERT_EQ(r.index(), 1u);
  EXPECT_EQ(std::get<1>(r), 42);
}

// Two senders racing against one task that selects: no value is lost or taken twice,
// and no wake-up is missed (a miss hangs the test).
TEST(Kanal, IlkGelenYarista) {
  constexpr int kAdet = 2000;
  Kanal<int> a;
  Kanal<int> b(1);
  std::jthread ga([&] {
    for (int i = 0; i < kAdet; ++i) a.gonder(i);
  });
  std::jthread gb([&] {
    for (int i = 0; i < kAdet; ++i) b.gonder(-1 - i);
  });
  long long toplamA = 0, toplamB = 0;
  int sonA = -1, sonB = 0;
  for (int n = 0; n < 2 * kAdet; ++n) {
    auto r = ilkGelen(a, b);
    if (r.index() == 0) {
      ASSERT_TRUE(std::get<0>(r));
      EXPECT_EQ(*std::get<0>(r), sonA + 1);  // in order
      sonA = *std::get<0>(r);
      toplamA += sonA;
    } else {
      ASSERT_TRUE(std::get<1>(r));
      EXPECT_EQ(*std::get<1>(r), sonB - 1);
      sonB = *std::get<1>(r);
      toplamB += sonB;
    }
  }
  EXPECT_EQ(sonA, kAdet - 1);
  EXPECT_EQ(sonB, -kAdet);
  EXPECT_EQ(toplamA, static_cast<long long>(kAdet) * (kAdet - 1) / 2);
  EXPECT_EQ(toplamB, -static_cast<long long>(kAdet) * (kAdet + 1) / 2);
}

}  // namespace
}  // namespace varnik
