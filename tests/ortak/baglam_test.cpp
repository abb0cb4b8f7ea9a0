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

// Whichever cause came first names the end, however late the context is looked at: a
// request cancelled at 58 s whose grace then runs past 60 s is still "context canceled".
TEST(Baglam, IlkNedenKazanir) {
  enum class Iptal { yok, bastan, sureIcinde, sureSonra };
  struct Durum {
    const char* ad;
    Iptal iptal;
    bool sureli;
    const char* beklenen;  // after the deadline has passed; nullptr: still running
  };
  const Durum durumlar[] = {
      {"ikisi de yok", Iptal::yok, false, nullptr},
      {"yalniz sure", Iptal::yok, true, kSureDoldu},
      {"yalniz iptal", Iptal::sureIcinde, false, kIptalEdildi},
      {"yapilmadan iptal, sonra sure", Iptal::bastan, true, kIptalEdildi},
      {"once iptal, sonra sure", Iptal::sureIcinde, true, kIptalEdildi},
      {"once sure, sonra iptal", Iptal::sureSonra, true, kSureDoldu},
  };
  // Long enough that the cancellation "within" lands before it even on a loaded machine.
  constexpr auto sure = 300ms;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::stop_source kaynak;
    if (d.iptal == Iptal::bastan) kaynak.request_stop();
    const Baglam ust(kaynak.get_token(), Baglam::Saat::time_point::max());
    const Baglam b = d.sureli ? Baglam::sureli(ust, sure) : ust;
    if (d.iptal == Iptal::sureIcinde) {
      kaynak.request_stop();
      // Looked at before the deadline, it already says what it will say afterwards.
      ASSERT_LT(Baglam::Saat::now(), b.sonAn()) << "iptal süreden önce yapılamadı";
      ASSERT_TRUE(b.hata());
      EXPECT_EQ(b.hata()->metin(), kIptalEdildi);
    }
    if (d.sureli) {
      while (Baglam::Saat::now() < b.sonAn()) std::this_thread::sleep_for(10ms);
    }
    if (d.iptal == Iptal::sureSonra) {
      ASSERT_TRUE(b.hata());
      EXPECT_EQ(b.hata()->metin(), kSureDoldu);
      kaynak.request_stop();
    }
    const auto h = b.hata();
    if (!d.beklenen) {
      EXPECT_FALSE(h) << h->metin();
      continue;
    }
    ASSERT_TRUE(h);
    EXPECT_EQ(h->metin(), d.beklenen);
    // A context derived later from the same request keeps the same first cause.
    const auto alt = Baglam::sureli(ust, 60s).hata();
    if (d.iptal != Iptal::yok) {
      ASSERT_TRUE(alt);
      EXPECT_EQ(alt->metin(), kIptalEdildi);
    }
  }
}

// A context that is never looked at until after both causes still orders them by when
// they happened: the moment of a cancellation is recorded as it fires.
TEST(Baglam, IptalAniBakilmadanKaydedilir) {
  std::stop_source kaynak;
  const Baglam b = Baglam::sureli(Baglam(kaynak.get_token(), Baglam::Saat::time_point::max()), 200ms);
  std::jthread iptalci([&] { kaynak.request_stop(); });
  iptalci.join();
  const bool onceydi = Baglam::Saat::now() < b.sonAn();
  while (Baglam::Saat::now() < b.sonAn()) std::this_thread::sleep_for(10ms);
  if (!onceydi) GTEST_SKIP() << "makine iptali süre içinde yapamayacak kadar yavaş";
  ASSERT_TRUE(b.hata());
  EXPECT_EQ(b.hata()->metin(), kIptalEdildi);
}

}  // namespace
}  // namespace varnik
