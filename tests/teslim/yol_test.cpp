// The road to each scale with a scripted client, a probe of the test's own and the real
// store: a switched-off scale never reaches the library, each try's deadline fits its
// body, a job that can never succeed ends at once, callers go first and keep their own
// outcome and context, nothing reaches a scale after the road has closed, an outcome the
// store cannot write leaves its job in place, and a step of the system clock moves no
// job's lifetime. Jobs accepted with their body kept go one right behind the other, each
// end written behind the next try: those tests show the same order, the same turns, the
// same callers first, a failed write undoing what went behind it, and the log flushed
// before a caller's operation though a try's commits do not wait for the disk.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/teslim/teslimci.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/teslim/dolu_disk.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;
using model::TeslimDurumu;
using sdl::test::GeciciKlasor;

// Records each call (scale, products, how long its context had to run) and answers with
// `cevap`, which may block.
class KayitliIstemci : public model::Istemci {
 public:
  struct Cagri {
    int port = 0;
    std::vector<std::string> pluNolari;
    std::chrono::milliseconds sure{0};
  };
  std::function<Sonuclu<model::Sonuc>(const Baglam&, const Cagri&)> cevap;

  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override { return model::Bilgi{true, "", "", ""}; }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam& ctx, const std::string&, int port) override {
    return cagir(ctx, Cagri{port, {"<sil>"}, {}});
  }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam& ctx, const std::string&, int port,
                                   const model::UrunListesi& urunler) override {
    Cagri c{port, {}, {}};
    for (const auto& u : urunler.urunler()) c.pluNolari.push_back(u.PluNo);
    return cagir(ctx, std::move(c));
  }
  std::vector<Cagri> cagrilar() {
    std::lock_guard k(mu_);
    return cagrilar_;
  }
  std::vector<std::string> pluNolari(int port) {
    std::vector<std::string> hepsi;
    for (const auto& c : cagrilar())
      if (c.port == port) hepsi.insert(hepsi.end(), c.pluNolari.begin(), c.pluNolari.end());
    return hepsi;
  }

 private:
  Sonuclu<model::Sonuc> cagir(const Baglam& ctx, Cagri c) {
    c.sure = std::chrono::duration_cast<std::chrono::milliseconds>(ctx.sonAn() - Baglam::Saat::now());
    {
      std::lock_guard k(mu_);
      cagrilar_.push_back(c);
    }
    if (cevap) return cevap(ctx, c);
    return model::Sonuc{true, "", static_cast<int>(c.pluNolari.size())};
  }
  std::mutex mu_;
  std::vector<Cagri> cagrilar_;
};

// A gate a scripted call waits at until the test opens it.
class Kapi {
 public:
  void ac() {
    {
      std::lock_guard k(mu_);
      acik_ = true;
    }
    cv_.notify_all();
  }
  // Waits at most 20 s: a test that fails before it opens the gate ends instead of hanging.
  void gel() {
    std::unique_lock k(mu_);
    ++gelen_;
    cv_.notify_all();
    cv_.wait_for(k, 20s, [&] { return acik_; });
  }
  bool gelindi(std::chrono::milliseconds sure = 20s) {
    std::unique_lock k(mu_);
    return cv_.wait_for(k, sure, [&] { return gelen_ > 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool acik_ = false;
  int gelen_ = 0;
};

template <class F>
bool bekleKadar(F kosul, std::chrono::milliseconds sure = 20s) {
  const auto son = std::chrono::steady_clock::now() + sure;
  while (!kosul()) {
    if (std::chrono::steady_clock::now() >= son) return kosul();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::string govde(const std::vector<std::string>& pluNolari, int port, std::size_t dolgu = 0) {
  std::string g = R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[)";
  for (std::size_t i = 0; i < pluNolari.size(); ++i) {
    if (i) g += ",";
    g += R"({"pluNo":")" + pluNolari[i] + R"(","ad":"Kiraz"})";
  }
  return g + "]" + std::string(dolgu, ' ') + "}";
}

Sonuclu<model::Sonuc> eszamanli(model::TeraziSirasi& sira, const Baglam& ctx,
                                const std::function<Sonuclu<model::Sonuc>(const Baglam&)>& islem) {
  std::optional<Sonuclu<model::Sonuc>> sonuc;
  auto d = sira.calistir(ctx, [&](const Baglam& b) {
    sonuc = islem(b);
    return *sonuc && (*sonuc)->Basarili;
  });
  if (!d) return hataDon(d.error());
  return std::move(*sonuc);
}

class YolTest : public testing::Test {
 protected:
  TeslimciAyarlari ayarlar() {
    TeslimciAyarlari a;
    a.depo.yol = GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi));
    a.ilkBekleme = 20ms;
    a.enUzunBekleme = 80ms;
    a.yokla = [this](const std::string&, int port) -> Durum {
      ++yoklama_;
      if (kapaliPort_ == port) return hataDon("terazi bağlantı kabul etmedi: Connection refused");
      return {};
    };
    a.saat.duvar = [this] { return std::chrono::system_clock::now() + saatFarki_.load(); };
    a.saat.tekduze = [this] { return Tekduze::now() + tekduzeFarki_.load(); };
    return a;
  }
  std::string kabul(Teslimci& t, const std::string& g, int port,
                    model::TeslimIslemi islem = model::TeslimIslemi::UrunGonder) {
    govdeler_.push_back(std::make_unique<std::string>(g));
    auto k = t.kabulEt(model::TeslimIstegi{islem, "127.0.0.1", port, *govdeler_.back(), 1, {}});
    EXPECT_TRUE(k) << k.error().metin();
    return k ? k->isNo : std::string();
  }
  // As the API accepts: the body's owner goes along, and a small body stays at hand.
  static std::string tutarakKabul(Teslimci& t, const std::string& g, int port) {
    auto sahip = std::make_shared<const std::string>(g);
    std::promise<Sonuclu<model::TeslimKabulu>> soz;
    auto cevap = soz.get_future();
    t.kabulEt(model::TeslimIstegi{model::TeslimIslemi::UrunGonder, "127.0.0.1", port, *sahip, 1, {}}, sahip,
              [&soz](Sonuclu<model::TeslimKabulu> k) { soz.set_value(std::move(k)); });
    auto k = cevap.get();
    EXPECT_TRUE(k) << k.error().metin();
    return k ? k->isNo : std::string();
  }
  static model::TeslimIsi is(Teslimci& t, const std::string& no) {
    auto i = t.getir(no);
    return i && *i ? **i : model::TeslimIsi{};
  }

  GeciciKlasor klasor_;
  std::vector<std::unique_ptr<std::string>> govdeler_;
  KayitliIstemci istemci_;
  std::atomic<int> kapaliPort_{0};
  std::atomic<int> yoklama_{0};
  std::atomic<std::chrono::system_clock::duration> saatFarki_{std::chrono::system_clock::duration::zero()};
  std::atomic<Tekduze::duration> tekduzeFarki_{Tekduze::duration::zero()};
};

TEST_F(YolTest, KapaliTeraziKutuphaneyeUlasmaz) {
  kapaliPort_ = 4001;
  Teslimci t(ayarlar(), istemci_);
  t.baslat();
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  ASSERT_TRUE(bekleKadar([&] {
    const auto i = is(t, no);
    return i.denemeSayisi >= 3 && i.durum == TeslimDurumu::Bekliyor;
  }));
  EXPECT_TRUE(istemci_.cagrilar().empty()) << "a switched-off scale cost the library a try";
  auto i = is(t, no);
  ASSERT_TRUE(i.sonuc);
  EXPECT_EQ(i.sonuc->durum, 503u);
  EXPECT_EQ(i.sonuc->hataMesaji, "servis hazır değil: terazi bağlantı kabul etmedi: Connection refused");
  kapaliPort_ = 0;
  ASSERT_TRUE(bekleKadar([&] { return is(t, no).durum == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(istemci_.pluNolari(4001), std::vector<std::string>{"1"});
}

TEST_F(YolTest, DenemeninSuresiGovdesineGore) {
  EXPECT_EQ(denemeSuresi(0), 10s);
  EXPECT_EQ(denemeSuresi(100), 11s);
  EXPECT_EQ(denemeSuresi(1024 * 1024), 11s);
  EXPECT_EQ(denemeSuresi(1024 * 1024 + 1), 12s);
  EXPECT_EQ(denemeSuresi(std::int64_t{32} * 1024 * 1024), 42s);

  Teslimci t(ayarlar(), istemci_);
  t.baslat();
  const std::string kucuk = kabul(t, govde({"1"}, 4001), 4001);
  const std::string buyuk = kabul(t, govde({"2"}, 4001, 3 * 1024 * 1024), 4001);
  ASSERT_TRUE(bekleKadar([&] { return is(t, buyuk).durum == TeslimDurumu::Tamamlandi; }));
  const auto c = istemci_.cagrilar();
  ASSERT_EQ(c.size(), 2u);
  // What the context had left when the library was reached: a little under each.
  EXPECT_GT(c[0].sure, 10s);
  EXPECT_LE(c[0].sure, 11s);
  EXPECT_GT(c[1].sure, 13s);
  EXPECT_LE(c[1].sure, 14s);
  EXPECT_EQ(is(t, kucuk).durum, TeslimDurumu::Tamamlandi);
}

TEST_F(YolTest, HicOlmayacakIsHemenBiterSonrakilerGider) {
  const struct {
    const char* ad;
    std::string govde;
    const char* mesaj;
  } durumlar[] = {
      {"the pack refused", govde({"P1"}, 4001), "P1: alan 33 yazılamadı: geçersiz değer"},
      {"no longer decodes", R"({"ip":"127.0.0.1","port":4001,"urunler":[{"pluNo":1}]})",
       "servis hazır değil: geçersiz istek gövdesi"},
      {"no longer validates", R"({"ip":"127.0.0.1","port":4001,"urunler":[{"pluNo":" "}]})",
       "servis hazır değil: urunler[0]: pluNo zorunlu"},
  };
  istemci_.cevap = [](const Baglam&, const KayitliIstemci::Cagri& c) -> Sonuclu<model::Sonuc> {
    if (c.pluNolari == std::vector<std::string>{"P1"}) return model::Sonuc{false, "P1: alan 33 yazılamadı: geçersiz değer", 0, true};
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const std::string kalici = kabul(t, d.govde, 4001);
    const std::string sonraki = kabul(t, govde({"2"}, 4001), 4001);
    // A caller's own send behind them: the failed job is not its answer.
    auto sonuc = eszamanli(*t.siraAl("127.0.0.1", 4001, true), Baglam(), [](const Baglam&) -> Sonuclu<model::Sonuc> {
      return model::Sonuc{true, "", 9};
    });
    ASSERT_TRUE(sonuc) << sonuc.error().metin();
    EXPECT_EQ(sonuc->IslenenKayitSayisi, 9);
    const auto i = is(t, kalici);
    EXPECT_EQ(i.durum, TeslimDurumu::Basarisiz);
    EXPECT_EQ(i.denemeSayisi, 1);
    ASSERT_TRUE(i.sonuc);
    EXPECT_EQ(i.sonuc->hataMesaji.substr(0, std::string(d.mesaj).size()), d.mesaj);
    EXPECT_EQ(is(t, sonraki).durum, TeslimDurumu::Tamamlandi);
  }
}

TEST_F(YolTest, BekleyenCagiranVarkenDenemeBaslamaz) {
  Teslimci t(ayarlar(), istemci_);
  auto yer = t.siraAl("127.0.0.1", 4002, true);  // validated, not yet run
  t.baslat();
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(istemci_.cagrilar().empty()) << "a stored try began while a caller waited";
  yer.reset();
  ASSERT_TRUE(bekleKadar([&] { return is(t, no).durum == TeslimDurumu::Tamamlandi; }));
}

// Scales take turns and callers go first, whether each job is read from the store for its
// try or goes right behind the one before with the body kept from its accept: a scale
// with one job goes next, not behind another's backlog; a caller that came during a try
// goes before the next one; the backlog goes in its order.
TEST_F(YolTest, TerazilerSiraylaCagiranOnce) {
  for (const bool tutarak : {false, true}) {
    SCOPED_TRACE(tutarak ? "bodies kept from the accept" : "bodies read from the store");
    KayitliIstemci istemci;
    Kapi kapi;
    std::atomic<bool> ilk{true};
    istemci.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
      if (ilk.exchange(false)) kapi.gel();
      return model::Sonuc{true, "", 1};
    };
    Teslimci t(ayarlar(), istemci);
    const auto al = [&](const std::string& plu, int port) {
      return tutarak ? tutarakKabul(t, govde({plu}, port), port) : kabul(t, govde({plu}, port), port);
    };
    t.baslat();
    std::vector<std::string> a{al("A0", 4001)};
    ASSERT_TRUE(kapi.gelindi());  // A's first try holds the library while the rest arrive
    for (int i = 1; i < 50; ++i) a.push_back(al("A" + std::to_string(i), 4001));
    const std::string b = al("B", 4002);
    auto yer = t.siraAl("127.0.0.1", 4003, true);
    auto cagiran = std::async(std::launch::async, [&] {
      return eszamanli(*yer, Baglam(), [&](const Baglam& ctx) { return istemci.TumunuSil(ctx, "127.0.0.1", 4003); });
    });
    kapi.ac();
    ASSERT_TRUE(cagiran.get());
    yer.reset();  // answered
    ASSERT_TRUE(bekleKadar([&] { return is(t, a.back()).durum == TeslimDurumu::Tamamlandi; }));
    const auto c = istemci.cagrilar();
    ASSERT_EQ(c.size(), 52u);
    EXPECT_EQ(c[1].port, 4003) << "a try began while a caller waited";
    EXPECT_EQ(c[2].port, 4002) << "the other scale's job waited behind the backlog";
    EXPECT_EQ(is(t, b).durum, TeslimDurumu::Tamamlandi);
    const auto nolar = istemci.pluNolari(4001);
    ASSERT_EQ(nolar.size(), 50u);
    for (std::size_t i = 0; i < nolar.size(); ++i) EXPECT_EQ(nolar[i], "A" + std::to_string(i));
  }
}

// A caller behind a stored job: the job runs as an item of its own, so the caller that
// leaves meanwhile cancels nobody's try but its own operation, which never begins.
TEST_F(YolTest, GidenCagiranBaskasininDenemesiniIptalEtmez) {
  Kapi kapi;
  std::atomic<bool> denemeIptal{false};
  istemci_.cevap = [&](const Baglam& ctx, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    kapi.gel();
    if (ctx.bitti()) denemeIptal = true;
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  std::stop_source cagiran;
  bool kendisiCalisti = false;
  auto sonuc = std::async(std::launch::async, [&] {
    return eszamanli(*t.siraAl("127.0.0.1", 4001, true), Baglam(cagiran.get_token(), Baglam::Saat::now() + 60s),
                     [&](const Baglam&) -> Sonuclu<model::Sonuc> {
                       kendisiCalisti = true;
                       return model::Sonuc{true, "", 1};
                     });
  });
  ASSERT_TRUE(kapi.gelindi());
  cagiran.request_stop();
  std::this_thread::sleep_for(20ms);
  kapi.ac();
  auto s = sonuc.get();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().metin(), kIptalEdildi);
  EXPECT_FALSE(kendisiCalisti);
  EXPECT_FALSE(denemeIptal) << "the caller's leaving cancelled the job's try";
  EXPECT_EQ(is(t, no).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, no).denemeSayisi, 1);
}

// The caller behind a job that does not get through hears which one and why, in a text
// of its own; the job waits on for its next try.
TEST_F(YolTest, GecemeyenIsCagiraniAdiylaReddeder) {
  istemci_.cevap = [](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    return model::Sonuc{false, "Terazi yanıt vermedi.", 0};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  const struct {
    const char* ad;
    int kapali;
    std::string neden;
  } durumlar[] = {
      {"the scale failed", 0, "Terazi yanıt vermedi."},
      {"switched off", 4001, "terazi bağlantı kabul etmedi: Connection refused"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    kapaliPort_ = d.kapali;
    bool kendisiCalisti = false;
    auto s = eszamanli(*t.siraAl("127.0.0.1", 4001, true), Baglam(), [&](const Baglam&) -> Sonuclu<model::Sonuc> {
      kendisiCalisti = true;
      return model::Sonuc{true, "", 1};
    });
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().metin(), "bu terazinin önceki teslimi gönderilemedi (iş " + no + "): " + d.neden);
    EXPECT_FALSE(kendisiCalisti);
    EXPECT_EQ(is(t, no).durum, TeslimDurumu::Bekliyor);
  }
  EXPECT_EQ(istemci_.cagrilar().size(), 1u) << "the switched-off scale was asked through the library";
  // An information query passes the stored jobs.
  auto bilgi = eszamanli(*t.siraAl("127.0.0.1", 4001, false), Baglam(),
                         [](const Baglam&) -> Sonuclu<model::Sonuc> { return model::Sonuc{true, "", 0}; });
  EXPECT_TRUE(bilgi);
}

// The stop with work queued behind stored jobs: the try running is cancelled, nothing
// else reaches the library once the road is closed, the caller hears why.
TEST_F(YolTest, YolKapanincaKutuphaneyeBirSeyUlasmaz) {
  Kapi kapi;
  std::atomic<bool> kapandi{false};
  std::atomic<int> sonradanGelen{0};
  istemci_.cevap = [&](const Baglam& ctx, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (kapandi) ++sonradanGelen;
    kapi.gel();
    if (ctx.bitti()) return hataDon(*ctx.hata());
    return model::Sonuc{true, "", 1};
  };
  auto t = std::make_unique<Teslimci>(ayarlar(), istemci_);
  std::vector<std::string> nolar;
  for (int i = 0; i < 3; ++i) nolar.push_back(kabul(*t, govde({std::to_string(i)}, 4001), 4001));
  auto cagiran = std::async(std::launch::async, [&] {
    return eszamanli(*t->siraAl("127.0.0.1", 4001, true), Baglam(), [&](const Baglam& b) {
      return istemci_.UrunGonder(b, "127.0.0.1", 4001, model::UrunListesi());
    });
  });
  ASSERT_TRUE(kapi.gelindi());  // the caller runs the first job
  auto kapat = std::async(std::launch::async, [&] {
    t->durdur();
    t->yoluKapat();
    kapandi = true;
  });
  std::this_thread::sleep_for(30ms);
  kapi.ac();  // the library returns: the try saw its cancellation
  kapat.get();
  auto s = cagiran.get();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().metin(), "bu terazinin önceki teslimi gönderilemedi (iş " + nolar[0] + "): context canceled");
  // Later places hear that the road is closed and reach nothing.
  auto sonra = eszamanli(*t->siraAl("127.0.0.1", 4002, false), Baglam(), [&](const Baglam& b) {
    return istemci_.UrunGonder(b, "127.0.0.1", 4002, model::UrunListesi());
  });
  ASSERT_FALSE(sonra);
  EXPECT_EQ(sonra.error().metin(), kYolKapandi);
  EXPECT_EQ(sonradanGelen.load(), 0);
  EXPECT_EQ(istemci_.cagrilar().size(), 1u);
  t.reset();
  // Every job is still there for the next run.
  Teslimci yeni(ayarlar(), istemci_);
  ASSERT_TRUE(yeni.ac());
  for (const auto& no : nolar) EXPECT_EQ(is(yeni, no).durum, TeslimDurumu::Bekliyor);
}

// A full disk while a try's outcome is written: the job waits in its place, nothing of its
// scale passes it, and once the store writes again the scale gets every job in order and
// ends with the newest data.
TEST_F(YolTest, YazilamayanSonucIsiYerindeBekletir) {
  test::DoluDisk disk;
  std::atomic<int> cagri{0};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (++cagri == 1) disk.doldur(true);  // the first delivery's outcome finds the disk full
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string fiyat10 = kabul(t, govde({"10"}, 4001), 4001);
  const std::string fiyat20 = kabul(t, govde({"20"}, 4001), 4001);
  const std::string fiyat30 = kabul(t, govde({"30"}, 4001), 4001);
  t.baslat();
  ASSERT_TRUE(bekleKadar([&] { return cagri.load() >= 1; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(istemci_.pluNolari(4001), std::vector<std::string>{"10"}) << "a later job passed the stuck one";
  // A caller behind it hears why and does not pass either.
  auto s = eszamanli(*t.siraAl("127.0.0.1", 4001, true), Baglam(),
                     [](const Baglam&) -> Sonuclu<model::Sonuc> { return model::Sonuc{true, "", 1}; });
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().metin().find("(iş " + fiyat10 + "): teslim deposu"), std::string::npos) << s.error().metin();
  disk.doldur(false);
  ASSERT_TRUE(bekleKadar([&] { return is(t, fiyat30).durum == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(is(t, fiyat10).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, fiyat20).durum, TeslimDurumu::Tamamlandi);
  const auto nolar = istemci_.pluNolari(4001);
  ASSERT_GE(nolar.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(nolar.end() - 3, nolar.end()), (std::vector<std::string>{"10", "20", "30"}));
}

// The system clock stepping 80 hours forward ends no job, and one stepping back holds none
// in its back-off: within a run the monotonic clock counts.
TEST_F(YolTest, SistemSaatininAdimiIsleriEtkilemez) {
  std::atomic<bool> acik{false};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (!acik) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  t.baslat();
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  ASSERT_TRUE(bekleKadar([&] { return is(t, no).denemeSayisi >= 1; }));
  saatFarki_ = std::chrono::hours(80);
  std::this_thread::sleep_for(150ms);
  const auto durum = is(t, no).durum;
  EXPECT_TRUE(durum == TeslimDurumu::Bekliyor || durum == TeslimDurumu::Calisiyor) << "a step of the clock ended the job";
  saatFarki_ = -std::chrono::hours(2);
  acik = true;
  ASSERT_TRUE(bekleKadar([&] { return is(t, no).durum == TeslimDurumu::Tamamlandi; }, 2s))
      << "a step back held the job in its back-off";
}

// Across a restart the stored times count, never backwards: a job accepted "in the
// future" is not held for it, and one whose lifetime the clock passed meanwhile is tried
// once before it can end.
TEST_F(YolTest, YenidenAcilistaSaklananZamanlar) {
  const struct {
    const char* ad;
    std::chrono::system_clock::duration kabulFarki;
    bool teraziAcik;
    TeslimDurumu beklenen;
  } durumlar[] = {
      {"accepted in the future", std::chrono::hours(10), true, TeslimDurumu::Tamamlandi},
      {"lifetime passed, the scale there", -std::chrono::hours(100), true, TeslimDurumu::Tamamlandi},
      {"lifetime passed, the scale off", -std::chrono::hours(100), false, TeslimDurumu::Basarisiz},
  };
  int port = 5000;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    ++port;
    std::string no;
    saatFarki_ = d.kabulFarki;
    {
      Teslimci eski(ayarlar(), istemci_);
      no = kabul(eski, govde({"1"}, port), port);
    }
    saatFarki_ = std::chrono::system_clock::duration::zero();
    istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
      if (!d.teraziAcik) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
      return model::Sonuc{true, "", 1};
    };
    auto a = ayarlar();
    a.ilkBekleme = std::chrono::hours(1);  // no second try within the test
    Teslimci t(a, istemci_);
    ASSERT_TRUE(t.ac());
    t.baslat();
    ASSERT_TRUE(bekleKadar([&] { return is(t, no).durum == d.beklenen; }, 5s)) << static_cast<int>(is(t, no).durum);
    EXPECT_EQ(is(t, no).denemeSayisi, 1);
  }
}

// A worker that found the only job held by a caller's try rests; once the caller gives
// it back (its try failed) the worker plans again and delivers it after its back-off, not
// after its longest rest.
TEST_F(YolTest, CagiranBiraktigiIsiIsciHemenDener) {
  Kapi kapi;
  std::atomic<int> cagri{0};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (++cagri == 1) {
      kapi.gel();
      return model::Sonuc{false, "Bağlantı kurulamadı", 0};
    }
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string no = kabul(t, govde({"1"}, 4001), 4001);
  auto cagiran = std::async(std::launch::async, [&] {
    return eszamanli(*t.siraAl("127.0.0.1", 4001, true), Baglam(),
                     [](const Baglam&) -> Sonuclu<model::Sonuc> { return model::Sonuc{true, "", 1}; });
  });
  ASSERT_TRUE(kapi.gelindi());  // the caller's try of the job holds it
  t.baslat();
  std::this_thread::sleep_for(100ms);
  kapi.ac();
  EXPECT_FALSE(cagiran.get());
  EXPECT_TRUE(bekleKadar([&] { return is(t, no).durum == TeslimDurumu::Tamamlandi; }, 3s))
      << "the worker rested on after the caller gave the job back";
}

// Right after a good answer from a scale its probe says nothing new and is left out; a
// while later it is asked again.
TEST_F(YolTest, IyiCevaptanHemenSonraYoklanmaz) {
  Teslimci t(ayarlar(), istemci_);
  const std::string ilk = kabul(t, govde({"1"}, 4001), 4001);
  const std::string ikinci = kabul(t, govde({"2"}, 4001), 4001);
  t.baslat();
  ASSERT_TRUE(bekleKadar([&] { return is(t, ikinci).durum == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(yoklama_.load(), 1);
  tekduzeFarki_ = std::chrono::seconds(2);
  const std::string sonra = kabul(t, govde({"3"}, 4001), 4001);
  ASSERT_TRUE(bekleKadar([&] { return is(t, sonra).durum == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(yoklama_.load(), 2);
}

// A job's end written behind the try of the one after it, and the disk full for that
// write alone: neither the end nor that try counts. The first job goes again, then the
// second, so the scale ends with the newest price.
TEST_F(YolTest, ArkadanYazilamayanSonArdindakiDenemeyiSaymaz) {
  test::DoluDisk disk;
  std::atomic<int> cagri{0};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    const int n = ++cagri;
    if (n == 1) disk.doldur(true);
    if (n == 2) {
      // The disk has room again once the first job's end was refused: the second's end
      // would be written.
      EXPECT_TRUE(bekleKadar([&] { return disk.reddedilen() > 0; }));
      disk.doldur(false);
    }
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string fiyat10 = tutarakKabul(t, govde({"10"}, 4001), 4001);
  const std::string fiyat20 = tutarakKabul(t, govde({"20"}, 4001), 4001);
  const std::string fiyat30 = tutarakKabul(t, govde({"30"}, 4001), 4001);
  t.baslat();
  ASSERT_TRUE(bekleKadar([&] { return is(t, fiyat30).durum == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(is(t, fiyat10).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, fiyat20).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, fiyat20).denemeSayisi, 1) << "the try that did not count was counted";
  const auto nolar = istemci_.pluNolari(4001);
  ASSERT_EQ(nolar.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(nolar.end() - 3, nolar.end()), (std::vector<std::string>{"10", "20", "30"}));
}

// A job whose try has begun right behind another is not cancelled (it is shown running);
// the one behind it is, and never reaches the scale.
TEST_F(YolTest, ArdArdaDenenenIsIptalEdilmezArkasindakiEdilir) {
  Kapi kapi;
  std::atomic<int> cagri{0};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (++cagri == 2) kapi.gel();
    return model::Sonuc{true, "", 1};
  };
  Teslimci t(ayarlar(), istemci_);
  const std::string bir = tutarakKabul(t, govde({"1"}, 4001), 4001);
  const std::string iki = tutarakKabul(t, govde({"2"}, 4001), 4001);
  const std::string uc = tutarakKabul(t, govde({"3"}, 4001), 4001);
  t.baslat();
  ASSERT_TRUE(kapi.gelindi());
  auto calisan = t.iptalEt(iki);
  ASSERT_TRUE(calisan);
  EXPECT_EQ(calisan->tur, model::TeslimIptali::Tur::Olmaz);
  ASSERT_TRUE(calisan->is);
  EXPECT_EQ(calisan->is->durum, TeslimDurumu::Calisiyor);
  auto arkadaki = t.iptalEt(uc);
  ASSERT_TRUE(arkadaki);
  EXPECT_EQ(arkadaki->tur, model::TeslimIptali::Tur::Iptal);
  kapi.ac();
  ASSERT_TRUE(bekleKadar([&] { return is(t, iki).durum == TeslimDurumu::Tamamlandi; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(istemci_.pluNolari(4001), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(is(t, bir).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, uc).durum, TeslimDurumu::Iptal);
}

// An accept is answered once its commit is on the disk; the tries' commits do not wait
// for it, one by one, yet a caller's operation begins only once they are there, and they
// get there when the worker rests.
TEST_F(YolTest, DenemelerDiskiTekTekBeklemezCagiranOnceDiskeYazdirir) {
  test::DoluDisk disk;
  Kapi kapi;
  std::atomic<int> cagri{0};
  istemci_.cevap = [&](const Baglam&, const KayitliIstemci::Cagri&) -> Sonuclu<model::Sonuc> {
    if (++cagri == 21) kapi.gel();
    return model::Sonuc{true, "", 1};
  };
  {
    Teslimci t(ayarlar(), istemci_);
    std::vector<std::string> nolar;
    for (int i = 0; i < 20; ++i) {
      nolar.push_back(tutarakKabul(t, govde({std::to_string(i)}, 4001), 4001));
      EXPECT_TRUE(disk.gunlukDiskte()) << "an accept was answered before its commit was on the disk";
    }
    const int kabulden = disk.gunlukEsitlemesi();
    t.baslat();
    ASSERT_TRUE(bekleKadar([&] { return is(t, nolar.back()).durum == TeslimDurumu::Tamamlandi; }));
    EXPECT_LT(disk.gunlukEsitlemesi() - kabulden, 10) << "each try waited for the disk";
    EXPECT_TRUE(bekleKadar([&] { return disk.gunlukDiskte(); }));
  }

  // In a run of its own: two more, the first held in its try while a send for the scale
  // comes. The caller has the second delivered first, and its own operation finds every
  // commit of the tries before it on the disk.
  Teslimci t(ayarlar(), istemci_);
  const std::string tutulan = tutarakKabul(t, govde({"20"}, 4001), 4001);
  const std::string arkadaki = tutarakKabul(t, govde({"21"}, 4001), 4001);
  t.baslat();
  ASSERT_TRUE(kapi.gelindi());
  auto yer = t.siraAl("127.0.0.1", 4001, true);
  std::atomic<bool> diskteydi{false};
  auto cagiran = std::async(std::launch::async, [&] {
    return eszamanli(*yer, Baglam(), [&](const Baglam&) -> Sonuclu<model::Sonuc> {
      diskteydi = disk.gunlukDiskte();
      return model::Sonuc{true, "", 1};
    });
  });
  kapi.ac();
  ASSERT_TRUE(cagiran.get());
  yer.reset();  // answered
  EXPECT_TRUE(diskteydi.load()) << "a caller's operation began before the tries' commits were on the disk";
  EXPECT_EQ(is(t, tutulan).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(is(t, arkadaki).durum, TeslimDurumu::Tamamlandi);
  EXPECT_EQ(istemci_.pluNolari(4001).back(), "21");
}

}  // namespace
}  // namespace varnik::teslim
