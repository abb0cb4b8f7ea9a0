// The scheduler's decisions on a clock of the test's own: order per scale, scales in
// turns, running and waiting heads passed, lifetimes, the job that may go right behind a
// head; and the library's one turn, which callers get before tries and nobody gets once
// it is closed.

#include "internal/teslim/plan.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "internal/teslim/hat.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;

const Tekduze::time_point kT0 = Tekduze::time_point() + 1000h;

PlanIsi is(std::int64_t no, int port, Tekduze::time_point sonraki = kT0) {
  PlanIsi p;
  p.no = no;
  p.ip = "127.0.0.1";
  p.port = port;
  p.sonraki = sonraki;
  p.omurSonu = kT0 + 72h;
  return p;
}

// Takes heads as the worker does: each taken one delivered and gone.
std::vector<std::int64_t> teslimSirasi(TeslimPlani& plan, Tekduze::time_point simdi) {
  std::vector<std::int64_t> sira;
  while (const PlanIsi* p = plan.siradaki(simdi)) {
    sira.push_back(p->no);
    plan.sirasiGeldi(teraziAnahtari(p->ip, p->port));
    plan.cikar(p->no);
  }
  return sira;
}

// The job behind a head may go right after it only when its scale would have the next turn
// anyway, and it is due and alive.
TEST(TeslimPlani, ArdindakiYalnizcaSirasiGelecekseGider) {
  PlanIsi calisan = is(2, 4001);
  calisan.calisiyor = true;
  PlanIsi omruBitmis = is(2, 4001);
  omruBitmis.omurSonu = kT0;
  PlanIsi denenmeli = omruBitmis;
  denenmeli.denenmeli = true;
  PlanIsi baskaCalisan = is(3, 4002);
  baskaCalisan.calisiyor = true;
  const struct {
    const char* ad;
    std::vector<PlanIsi> isler;
    std::int64_t bas;
    std::int64_t beklenen;  // 0: none
  } durumlar[] = {
      {"one scale", {is(1, 4001), is(2, 4001)}, 1, 2},
      {"another scale's head is due", {is(1, 4001), is(2, 4001), is(3, 4002)}, 1, 0},
      {"another scale's head waits for its back-off", {is(1, 4001), is(2, 4001), is(3, 4002, kT0 + 1s)}, 1, 2},
      {"another scale's head is running", {is(1, 4001), is(2, 4001), baskaCalisan}, 1, 2},
      {"nothing behind", {is(1, 4001)}, 1, 0},
      {"not the head", {is(1, 4001), is(2, 4001), is(4, 4001)}, 2, 0},
      {"running already", {is(1, 4001), calisan}, 1, 0},
      {"not due", {is(1, 4001), is(2, 4001, kT0 + 1s)}, 1, 0},
      {"lifetime over", {is(1, 4001), omruBitmis}, 1, 0},
      {"lifetime over, owed a try", {is(1, 4001), denenmeli}, 1, 2},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TeslimPlani plan;
    for (const auto& i : d.isler) plan.ekle(i);
    const PlanIsi* a = plan.ardindaki(d.bas, kT0);
    EXPECT_EQ(a != nullptr ? a->no : 0, d.beklenen);
  }
}

TEST(TeslimPlani, TerazilerSirayla) {
  const struct {
    const char* ad;
    std::vector<PlanIsi> isler;
    std::vector<std::int64_t> beklenen;
  } durumlar[] = {
      // The busiest scale does not win: B's one job goes second, not after A's backlog.
      {"backlog", {is(1, 4001), is(2, 4001), is(3, 4001), is(4, 4001), is(5, 4002)}, {1, 5, 2, 3, 4}},
      {"three scales", {is(1, 4001), is(2, 4001), is(3, 4002), is(4, 4003), is(5, 4003)}, {1, 3, 4, 2, 5}},
      // A head not due yet holds its scale's later jobs, not the other scales.
      {"head in back-off", {is(1, 4001, kT0 + 1s), is(2, 4001), is(3, 4002)}, {3}},
      {"one scale keeps its order", {is(7, 4001), is(8, 4001), is(9, 4001)}, {7, 8, 9}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    TeslimPlani plan;
    for (const auto& i : d.isler) plan.ekle(i);
    EXPECT_EQ(teslimSirasi(plan, kT0), d.beklenen);
  }
}

TEST(TeslimPlani, CalisanVeBekleyenBasAtlanir) {
  TeslimPlani plan;
  plan.ekle(is(1, 4001));
  plan.ekle(is(2, 4001));
  plan.ekle(is(3, 4002, kT0 + 5s));
  plan.bul(1)->calisiyor = true;
  EXPECT_EQ(plan.siradaki(kT0), nullptr) << "a running head holds its scale; the other is not due";
  // The running head counts for no moment; the waiting one does.
  EXPECT_EQ(plan.enYakin(), kT0 + 5s);
  EXPECT_EQ(plan.siradaki(kT0 + 5s)->no, 3);
  // The scale answered while its head's try ran: the try's end must not push it back.
  plan.oneAl(teraziAnahtari("127.0.0.1", 4001), kT0);
  EXPECT_TRUE(plan.bul(1)->oneAlindi);
  plan.bul(1)->calisiyor = false;
  plan.bul(1)->sonraki = kT0 + 1h;
  plan.oneAl(teraziAnahtari("127.0.0.1", 4001), kT0 + 1s);
  EXPECT_EQ(plan.bul(1)->sonraki, kT0 + 1s) << "a scale that answered brings its head forward";
  EXPECT_EQ(plan.bastaki(teraziAnahtari("127.0.0.1", 4001))->no, 1);
  plan.cikar(1);
  EXPECT_EQ(plan.bastaki(teraziAnahtari("127.0.0.1", 4001))->no, 2);
  EXPECT_EQ(plan.sayi(), 2u);
}

TEST(TeslimPlani, OmurBitenlerAmaBuCalismadaDenenmemisOlanDegil) {
  TeslimPlani plan;
  auto eski = is(1, 4001);
  eski.omurSonu = kT0;
  eski.denenmeli = true;  // loaded at start with no lifetime left
  plan.ekle(eski);
  auto biten = is(2, 4002);
  biten.omurSonu = kT0 + 1s;
  plan.ekle(biten);
  plan.ekle(is(3, 4003));
  EXPECT_EQ(plan.omruBitenler(kT0), std::vector<std::int64_t>{});
  EXPECT_EQ(plan.omruBitenler(kT0 + 1s), std::vector<std::int64_t>{2});
  plan.bul(1)->denenmeli = false;  // tried once in this run
  EXPECT_EQ(plan.omruBitenler(kT0 + 1s), (std::vector<std::int64_t>{1, 2}));
}

TEST(KutuphaneHatti, CagiranDenemedenOnceGelir) {
  KutuphaneHatti hat;
  hat.cagiranGeldi();
  std::atomic<bool> aldi{false};
  std::jthread deneme([&](std::stop_token dur) {
    auto s = hat.denemeIcinAl(dur);
    aldi = s.has_value();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(aldi) << "a try began while a caller waited for the library";
  {
    auto s = hat.cagiranIcinAl(Baglam());
    ASSERT_TRUE(s);
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(aldi) << "the caller is still there until it has been answered";
  hat.cagiranGitti();
  deneme.join();
  EXPECT_TRUE(aldi);
}

TEST(KutuphaneHatti, CagiranTutulanSirayiBeklerVeBaglamiylaVazgecer) {
  KutuphaneHatti hat;
  std::optional<KutuphaneHatti::Sira> tutulan = hat.denemeIcinAl(std::stop_token());
  ASSERT_TRUE(tutulan);
  hat.cagiranGeldi();
  auto gecikmeli = hat.cagiranIcinAl(Baglam(std::stop_token(), Baglam::Saat::now() + 30ms));
  ASSERT_FALSE(gecikmeli);
  EXPECT_EQ(gecikmeli.error().metin(), kSureDoldu);
  auto sonra = std::async(std::launch::async, [&] { return hat.cagiranIcinAl(Baglam()).has_value(); });
  std::this_thread::sleep_for(20ms);
  tutulan.reset();
  EXPECT_TRUE(sonra.get());
  hat.cagiranGitti();
}

TEST(KutuphaneHatti, KapaninceKimseyeSiraVerilmez) {
  KutuphaneHatti hat;
  // Declared before the turn, so that a failed assertion gives the turn back before the
  // close is joined.
  std::atomic<bool> kapandi{false};
  std::jthread kapatan;
  std::optional<KutuphaneHatti::Sira> tutulan = hat.cagiranIcinAl(Baglam()).value();
  kapatan = std::jthread([&] {
    hat.kapat();
    kapandi = true;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(kapandi) << "the close returns only once the turn held now is given back";
  auto bekleyen = hat.cagiranIcinAl(Baglam(std::stop_token(), Baglam::Saat::now() + 5s));
  ASSERT_FALSE(bekleyen);
  EXPECT_EQ(bekleyen.error().metin(), kYolKapandi);
  tutulan.reset();
  kapatan.join();
  EXPECT_TRUE(kapandi);
  EXPECT_FALSE(hat.denemeIcinAl(std::stop_token()));
  EXPECT_FALSE(hat.cagiranIcinAl(Baglam()));
}

}  // namespace
}  // namespace varnik::teslim
