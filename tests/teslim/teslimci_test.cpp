// The deliveries over a scripted scale client: retries with back-off, order per scale,
// scales that do not hold each other up, a synchronous request behind stored jobs,
// expiry and the stop.

#include "internal/teslim/teslimci.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;
using model::TeslimDurumu;
using sdl::test::GeciciKlasor;

// Each call's scale and PLU numbers are recorded; the outcome per scale is scripted.
class BetikliIstemci : public model::Istemci {
 public:
  // One call that reached the client. terazi holds "ip:port", the same key the scripts use, and
  // pluNolari stays empty for a delete.
  struct Cagri {
    std::string terazi;
    std::string islem;
    std::vector<std::string> pluNolari;
  };
  using Betik = std::function<Sonuclu<model::Sonuc>(int kacinci)>;

  // Replaces the scale's script but leaves its call count alone, so a script set later goes on
  // from the number reached. An empty function brings back the plain success that cevapla gives to
  // a scale without a script.
  void betik(const std::string& terazi, Betik b) {
    std::lock_guard k(mu_);
    betikler_[terazi] = std::move(b);
  }

  // Information queries are answered here without being recorded, so cagrilar() shows deletes and
  // sends alone.
  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override { return model::Bilgi{true, "", "", ""}; }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam&, const std::string& ip, int port) override {
    return cevapla(ip, port, "TumunuSil", {});
  }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam&, const std::string& ip, int port,
                                   const model::UrunListesi& urunler) override {
    std::vector<std::string> nolar;
    for (const auto& u : urunler.urunler()) nolar.push_back(u.PluNo);
    auto s = cevapla(ip, port, "UrunGonder", std::move(nolar));
    // Scripts answer with a count of 0; a success gets the number of products sent, so a body with
    // three products reports 3. Errors and failed answers pass through unchanged.
    if (s && s->Basarili) s->IslenenKayitSayisi = static_cast<int>(urunler.size());
    return s;
  }

  // Hands out a copy made under the lock, so a test can walk it while a worker thread is still
  // adding calls.
  std::vector<Cagri> cagrilar() {
    std::lock_guard k(mu_);
    return cagrilar_;
  }
  // Joins the products of the scale's calls in call order. Retries are not merged: two tries of a
  // job with 1 and 2 give 1, 2, 1, 2.
  std::vector<std::string> pluNolari(const std::string& terazi) {
    std::vector<std::string> hepsi;
    for (const auto& c : cagrilar())
      if (c.terazi == terazi) hepsi.insert(hepsi.end(), c.pluNolari.begin(), c.pluNolari.end());
    return hepsi;
  }

 private:
  // Common path of sends and deletes: records the call, numbers it per scale, then asks the
  // script. The call is recorded before its outcome is known, so failed tries show up as well.
  Sonuclu<model::Sonuc> cevapla(const std::string& ip, int port, std::string islem, std::vector<std::string> nolar) {
    const std::string terazi = ip + ":" + std::to_string(port);
    Betik b;
    int kacinci = 0;
    {
      // Record and number are taken under one lock, so a call's number matches its place among the
      // scale's records. The lock ends before the script runs; a script that read the records
      // while it was held would lock mu_ twice.
      std::lock_guard k(mu_);
      cagrilar_.push_back({terazi, std::move(islem), std::move(nolar)});
      kacinci = ++sayac_[terazi];
      // The script is copied so that betik() can replace it during a call. count() comes first
      // because operator[] would add an entry for a scale without a script.
      b = betikler_.count(terazi) ? betikler_[terazi] : Betik();
    }
    if (!b) return model::Sonuc{true, "", 0};
    return b(kacinci);
  }

  // Guards the scripts, the counts and the records, which test and worker threads both use.
  std::mutex mu_;
  std::map<std::string, Betik> betikler_;
  std::map<std::string, int> sayac_;
  std::vector<Cagri> cagrilar_;
};

// The scale's failure as an answer: a value with Basarili false, not an error. The two end
// differently in a stored job, as 502 and 503.
Sonuclu<model::Sonuc> kapali(int) { return model::Sonuc{false, "Bağlantı kurulamadı", 0}; }

template <class F>
bool bekleKadar(F kosul, std::chrono::milliseconds sure = 20s) {
  const auto son = std::chrono::steady_clock::now() + sure;
  while (!kosul()) {
    // The condition is asked once more at the deadline, so a change during the last sleep still
    // counts.
    if (std::chrono::steady_clock::now() >= son) return kosul();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Builds the JSON body of a send; govde({"1","2"}) gives two products for port 4001. Numbers go in
// unescaped, so they must not hold quotes or backslashes. The name has letters outside ASCII.
std::string govde(const std::vector<std::string>& pluNolari, int port = 4001) {
  std::string g = R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[)";
  for (std::size_t i = 0; i < pluNolari.size(); ++i) {
    if (i) g += ",";
    g += R"({"pluNo":")" + pluNolari[i] + R"(","ad":"Şeftali ığdır"})";
  }
  return g + "]}";
}

class TeslimciTest : public testing::Test {
 protected:
  TeslimciAyarlari ayarlar() const {
    TeslimciAyarlari a;
    // The path is the same at each call within a test, so a second Teslimci finds the jobs the
    // first one stored.
    a.depo.yol = GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi));
    // Short waits let several tries fit into a fraction of a second; tests that must see no second
    // try raise them.
    a.ilkBekleme = 20ms;
    a.enUzunBekleme = 80ms;
    // Every scale accepts a connection.
    a.yokla = [](const std::string&, int) -> Durum { return {}; };
    return a;
  }
  static void calistir(Teslimci& t) { t.baslat(); }
  // A synchronous operation on the road, its place taken now: its outcome, or why it did
  // not run.
  static Sonuclu<model::Sonuc> eszamanli(model::TeraziSirasi& sira, const std::function<Sonuclu<model::Sonuc>()>& islem,
                                         const Baglam& ctx = Baglam()) {
    // Stays empty until the callback has run. It is read only after calistir reports success,
    // which here must mean that the callback ran.
    std::optional<Sonuclu<model::Sonuc>> sonuc;
    auto d = sira.calistir(ctx, [&](const Baglam&) {
      sonuc = islem();
      // Tells the road whether the scale answered well; an error and an answer with Basarili false
      // both count as no.
      return *sonuc && (*sonuc)->Basarili;
    });
    if (!d) return hataDon(d.error());
    return std::move(*sonuc);
  }
  // A scale answered a synchronous request well.
  static void basariliTemas(Teslimci& t, const std::string& ip, int port) {
    // With false the place does not wait for stored jobs, so this contact gets through even while
    // a job of the same scale is in its back-off.
    auto s = eszamanli(*t.siraAl(ip, port, false), [] { return Sonuclu<model::Sonuc>(model::Sonuc{true, "", 0}); });
    EXPECT_TRUE(s);
  }
  std::string kabul(Teslimci& t, const std::string& g, int port = 4001) {
    // Each body gets a string of its own on the heap, owned by the fixture: its address stays the
    // same when the vector grows, and it outlives the request made from it.
    govdeler_.push_back(std::make_unique<std::string>(g));
    auto k = t.kabulEt(model::TeslimIstegi{model::TeslimIslemi::UrunGonder, "127.0.0.1", port, *govdeler_.back(), 1, {}});
    EXPECT_TRUE(k) << k.error().metin();
    return k ? k->isNo : std::string();
  }
  // A job that cannot be read or is not found counts as Iptal, a state no test here waits for, so
  // such a wait runs out instead of reading an empty value.
  static TeslimDurumu durum(Teslimci& t, const std::string& isNo) {
    auto is = t.getir(isNo);
    return is && *is ? (*is)->durum : TeslimDurumu::Iptal;
  }

  // The fixture's members outlive a Teslimci declared in a test body, so its worker never uses a
  // destroyed client or folder.
  GeciciKlasor klasor_;
  std::vector<std::unique_ptr<std::string>> govdeler_;
  BetikliIstemci istemci_;
};

TEST_F(TeslimciTest, KapaliTeraziAcilincaIsUlasir) {
  // Both kinds of failure come before the success: an answer that says no, then an error. That
  // makes three tries.
  istemci_.betik("127.0.0.1:4001", [](int n) -> Sonuclu<model::Sonuc> {
    if (n == 1) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
    if (n == 2) return hataDon(kSureDoldu);
    return model::Sonuc{true, "", 0};
  });
  Teslimci t(ayarlar(), istemci_);
  calistir(t);
  const std::string no = kabul(t, govde({"1", "2", "3"}));
  ASSERT_TRUE(bekleKadar([&] { return durum(t, no) == TeslimDurumu::Tamamlandi; }));
  auto is = **t.getir(no);
  EXPECT_EQ(is.denemeSayisi, 3);
  ASSERT_TRUE(is.sonuc);
  EXPECT_EQ(is.sonuc->durum, 200u);
  EXPECT_EQ(is.sonuc->islenenKayitSayisi, 3);
  EXPECT_EQ(is.sonuc->hataMesaji, "");
  EXPECT_TRUE(is.bitis);
  EXPECT_FALSE(is.sonrakiDeneme);
  // A retry sends the whole list again, so three tries of three products leave nine numbers.
  EXPECT_EQ(istemci_.pluNolari("127.0.0.1:4001"), (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1", "2", "3"}));
}

TEST_F(TeslimciTest, BasarisizDenemeninSonucuSaklanir) {
  // An answer that failed is stored as 502 with the scale's message, or a default text if that is
  // blank; an error is stored as 503 with its own text.
  const struct {
    const char* ad;
    BetikliIstemci::Betik betik;
    unsigned durum;
    const char* mesaj;
  } durumlar[] = {
      {"the scale failed", kapali, 502, "Bağlantı kurulamadı"},
      {"blank message", [](int) -> Sonuclu<model::Sonuc> { return model::Sonuc{false, "  ", 0}; }, 502,
       "terazi işlemi başarısız"},
      {"not carried out", [](int) -> Sonuclu<model::Sonuc> { return hataDon(kSureDoldu); }, 503,
       "servis hazır değil: context deadline exceeded"},
  };
  int port = 5000;
  Teslimci t(ayarlar(), istemci_);
  calistir(t);
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // A fresh port for each row (5001, 5002, 5003), since the jobs of earlier rows never succeed
    // and go on being tried.
    ++port;
    istemci_.betik("127.0.0.1:" + std::to_string(port), d.betik);
    const std::string no = kabul(t, govde({"7"}, port), port);
    // One reading, taken while the job waits: a later one may find its next try running.
    model::TeslimIsi is;
    ASSERT_TRUE(bekleKadar([&] {
      auto okunan = t.getir(no);
      if (!okunan || !*okunan) return false;
      is = **okunan;
      // Two tries show that the result is still there after a retry, not just after the first
      // failure.
      return is.denemeSayisi >= 2 && is.durum == TeslimDurumu::Bekliyor;
    }));
    ASSERT_TRUE(is.sonuc);
    EXPECT_EQ(is.sonuc->durum, d.durum);
    EXPECT_EQ(is.sonuc->hataMesaji, d.mesaj);
    EXPECT_TRUE(is.sonrakiDeneme);
    EXPECT_TRUE(is.sonDeneme);
  }
}

TEST_F(TeslimciTest, IkiTeraziBirbiriniBeklemez) {
  istemci_.betik("127.0.0.1:4001", kapali);
  Teslimci t(ayarlar(), istemci_);
  calistir(t);
  const std::string a = kabul(t, govde({"1"}, 4001), 4001);
  const std::string b = kabul(t, govde({"2"}, 4002), 4002);
  ASSERT_TRUE(bekleKadar([&] { return durum(t, b) == TeslimDurumu::Tamamlandi; }));
  EXPECT_EQ(durum(t, a), TeslimDurumu::Bekliyor);
  // The failing scale is tried again meanwhile, not given up.
  ASSERT_TRUE(bekleKadar([&] { return (**t.getir(a)).denemeSayisi >= 3; }));
}

TEST_F(TeslimciTest, SonrakiIslerEnEskininArkasindaBekler) {
  // Atomic because the test thread sets it while the worker reads it inside the script.
  std::atomic<bool> acik{false};
  istemci_.betik("127.0.0.1:4001", [&](int) -> Sonuclu<model::Sonuc> {
    if (!acik) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
    return model::Sonuc{true, "", 0};
  });
  Teslimci t(ayarlar(), istemci_);
  calistir(t);
  const std::string birinci = kabul(t, govde({"1", "2"}));
  const std::string ikinci = kabul(t, govde({"3"}));
  const std::string ucuncu = kabul(t, govde({"4"}));
  // Three tries of the first job give the later ones ample chance to slip past, so their zero
  // counts below mean something.
  ASSERT_TRUE(bekleKadar([&] { return (**t.getir(birinci)).denemeSayisi >= 3; }));
  EXPECT_EQ((**t.getir(ikinci)).denemeSayisi, 0);
  EXPECT_EQ((**t.getir(ucuncu)).denemeSayisi, 0);
  for (const auto& p : istemci_.pluNolari("127.0.0.1:4001")) EXPECT_TRUE(p == "1" || p == "2") << p;

  acik = true;
  ASSERT_TRUE(bekleKadar([&] { return durum(t, ucuncu) == TeslimDurumu::Tamamlandi; }));
  // At least three failed tries of 1 and 2 put six or more numbers ahead of the last four, so
  // counting back from the end stays in range however many tries there were.
  auto nolar = istemci_.pluNolari("127.0.0.1:4001");
  // Whatever the failed tries sent, what arrived after them is 1, 2, 3, 4 once each.
  std::vector<std::string> son(nolar.end() - 4, nolar.end());
  EXPECT_EQ(son, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(TeslimciTest, EszamanliIstekOnceBekleyenleriTeslimEder) {
  // No worker: only the synchronous request delivers here.
  Teslimci t(ayarlar(), istemci_);
  const std::string birinci = kabul(t, govde({"1"}));
  const std::string ikinci = kabul(t, govde({"2"}));
  // The place is fixed here, not when the operation runs: jobs 1 and 2 are ahead of it, 9 is
  // behind.
  auto sira = t.siraAl("127.0.0.1", 4001, true);
  const std::string sonra = kabul(t, govde({"9"}));  // accepted after the request's place
  bool kendisiCalisti = false;
  auto sonuc = eszamanli(*sira, [&]() -> Sonuclu<model::Sonuc> {
    kendisiCalisti = true;
    // Checked inside the operation, because afterwards it could not be told whether the jobs went
    // before it or after.
    EXPECT_EQ(istemci_.pluNolari("127.0.0.1:4001"), (std::vector<std::string>{"1", "2"}));
    return model::Sonuc{true, "", 5};
  });
  ASSERT_TRUE(sonuc);
  EXPECT_TRUE(kendisiCalisti);
  // Each stored job has one product and would report 1, so 5 can come only from the request
  // itself.
  EXPECT_EQ(sonuc->IslenenKayitSayisi, 5) << "the request's own outcome";
  EXPECT_EQ(durum(t, birinci), TeslimDurumu::Tamamlandi);
  EXPECT_EQ(durum(t, ikinci), TeslimDurumu::Tamamlandi);
  EXPECT_EQ(durum(t, sonra), TeslimDurumu::Bekliyor);
  // Other scales are not touched.
  auto baska = eszamanli(*t.siraAl("127.0.0.2", 4001, true),
                         [&]() -> Sonuclu<model::Sonuc> { return model::Sonuc{true, "", 1}; });
  EXPECT_TRUE(baska);
  EXPECT_EQ(durum(t, sonra), TeslimDurumu::Bekliyor);
}

TEST_F(TeslimciTest, EszamanliIstekBasarisizIsinOnuneGecmez) {
  istemci_.betik("127.0.0.1:4001", kapali);
  Teslimci t(ayarlar(), istemci_);
  // With no worker started, the only try of this job is the one the request makes on its way,
  // hence the count of 1 at the end.
  const std::string birinci = kabul(t, govde({"1"}));
  bool kendisiCalisti = false;
  auto sonuc = eszamanli(*t.siraAl("127.0.0.1", 4001, true), [&]() -> Sonuclu<model::Sonuc> {
    kendisiCalisti = true;
    return model::Sonuc{true, "", 1};
  });
  EXPECT_FALSE(kendisiCalisti) << "it would reach the scale before an earlier job";
  // Not the job's own 502 as if it were the caller's: the caller's operation did not run.
  ASSERT_FALSE(sonuc);
  EXPECT_EQ(sonuc.error().metin(),
            "bu terazinin önceki teslimi gönderilemedi (iş " + birinci + "): Bağlantı kurulamadı");
  auto is = **t.getir(birinci);
  EXPECT_EQ(is.durum, TeslimDurumu::Bekliyor);
  EXPECT_EQ(is.denemeSayisi, 1);
}

TEST_F(TeslimciTest, OmruBitenIsBasarisizOlur) {
  istemci_.betik("127.0.0.1:4001", kapali);
  auto a = ayarlar();
  // With waits of 20 to 80 ms, a lifetime of 150 ms leaves room for a few tries and then ends the
  // job.
  a.depo.omur = 150ms;
  Teslimci t(a, istemci_);
  calistir(t);
  const std::string no = kabul(t, govde({"1"}));
  const std::string arkadaki = kabul(t, govde({"2"}));
  // The later job ends last, so the first one is settled too once this holds.
  ASSERT_TRUE(bekleKadar([&] { return durum(t, arkadaki) == TeslimDurumu::Basarisiz; }));
  auto is = **t.getir(no);
  EXPECT_EQ(is.durum, TeslimDurumu::Basarisiz);
  EXPECT_GE(is.denemeSayisi, 1);
  EXPECT_EQ(is.sonuc->hataMesaji, "Bağlantı kurulamadı");
  EXPECT_TRUE(is.bitis);
  // The later job is tried only once the oldest has ended.
  const auto nolar = istemci_.pluNolari("127.0.0.1:4001");
  // The numbers must read like 1, 1, 2: a 1 after a 2 would mean the later job was tried while the
  // first still lived. The check also holds if job 2 ended without a try.
  EXPECT_TRUE(std::is_sorted(nolar.begin(), nolar.end())) << ::testing::PrintToString(nolar);
}

TEST_F(TeslimciTest, BasariliTemasBeklemeyiKisaltir) {
  std::atomic<bool> acik{false};
  istemci_.betik("127.0.0.1:4001", [&](int) -> Sonuclu<model::Sonuc> {
    if (!acik) return model::Sonuc{false, "Bağlantı kurulamadı", 0};
    return model::Sonuc{true, "", 0};
  });
  auto a = ayarlar();
  // With an hour of back-off, a second try within the test can come only from the contact with the
  // scale.
  a.ilkBekleme = std::chrono::hours(1);
  a.enUzunBekleme = std::chrono::hours(1);
  Teslimci t(a, istemci_);
  calistir(t);
  const std::string no = kabul(t, govde({"1"}));
  ASSERT_TRUE(bekleKadar([&] { return (**t.getir(no)).denemeSayisi == 1 && durum(t, no) == TeslimDurumu::Bekliyor; }));
  acik = true;
  basariliTemas(t, "127.0.0.1", 4002);  // another scale: nothing changes
  // Time for a wrongly woken worker to make its try before the count is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ((**t.getir(no)).denemeSayisi, 1);
  basariliTemas(t, "127.0.0.1", 4001);
  ASSERT_TRUE(bekleKadar([&] { return durum(t, no) == TeslimDurumu::Tamamlandi; }));
}

TEST_F(TeslimciTest, DurdurmaBekleyenIsleriBeklemez) {
  istemci_.betik("127.0.0.1:4001", kapali);
  auto a = ayarlar();
  a.ilkBekleme = std::chrono::hours(1);
  std::string no;
  {
    // The block destroys the first Teslimci before the second opens the same store file.
    Teslimci t(a, istemci_);
    calistir(t);
    no = kabul(t, govde({"1"}));
    ASSERT_TRUE(bekleKadar([&] { return (**t.getir(no)).denemeSayisi == 1; }));
    t.durdur();
  }
  // Still there for the next run, which tries it again at once.
  istemci_.betik("127.0.0.1:4001", {});
  Teslimci t(ayarlar(), istemci_);
  // Opened without the worker, so the job can be seen waiting before anything tries it.
  ASSERT_TRUE(t.ac());
  EXPECT_EQ(durum(t, no), TeslimDurumu::Bekliyor);
  calistir(t);
  basariliTemas(t, "127.0.0.1", 4001);
  ASSERT_TRUE(bekleKadar([&] { return durum(t, no) == TeslimDurumu::Tamamlandi; }));
}

TEST_F(TeslimciTest, SilmeIsiDeSiraylaTeslimEdilir) {
  Teslimci t(ayarlar(), istemci_);
  calistir(t);
  const std::string g = govde({"1"});
  // A delete names no products, and its request leaves the product count empty; the last check
  // expects the stored job to keep it so.
  const std::string sil = R"({"ip":"127.0.0.1"})";
  auto k1 = t.kabulEt(model::TeslimIstegi{model::TeslimIslemi::TumunuSil, "127.0.0.1", 4001, sil, {}, {}});
  const std::string gonder = kabul(t, g);
  ASSERT_TRUE(k1);
  // Waiting for the send is enough: it was accepted second, so the delete has ended before it.
  ASSERT_TRUE(bekleKadar([&] { return durum(t, gonder) == TeslimDurumu::Tamamlandi; }));
  auto c = istemci_.cagrilar();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].islem, "TumunuSil");
  EXPECT_EQ(c[1].islem, "UrunGonder");
  EXPECT_EQ(durum(t, k1->isNo), TeslimDurumu::Tamamlandi);
  EXPECT_FALSE((**t.getir(k1->isNo)).urunSayisi);
}

}  // namespace
}  // namespace varnik::teslim
