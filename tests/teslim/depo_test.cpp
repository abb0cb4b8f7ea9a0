// The store of deliveries: what is committed, what a repeated key finds, its limits, what
// a restart does to running jobs, and files it must not use.

#include "internal/teslim/depo.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "internal/teslim/vt.hpp"
#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;
using model::TeslimDurumu;
using model::TeslimKabulu;
using sdl::test::GeciciKlasor;

// The tests hand the store its time as an argument built from this fixed moment, so 72 hours or a
// whole week pass without waiting and a boundary can be hit to the second.
const model::Zaman kT0 = model::Zaman(std::chrono::seconds(1'800'000'000));

// The fifth field is 1 whatever the body holds, so bodies such as "{}" or a run of spaces do here:
// the store is given bytes and a count, not a product list to check. With the default address and
// port, jobs land on one and the same scale unless a test says otherwise.
model::TeslimIstegi gonderim(std::string_view govde, std::optional<std::string> anahtar = std::nullopt,
                             std::string ip = "127.0.0.1", int port = 4001) {
  return model::TeslimIstegi{model::TeslimIslemi::UrunGonder, std::move(ip), port, govde, 1, std::move(anahtar)};
}

// GoogleTest builds a new fixture for each test, so each one begins with a folder of its own.
// Stores made from ayarlar() within one test share one file, which is how a restart is played.
class DepoTest : public testing::Test {
 protected:
  DepoAyarlari ayarlar() const {
    // Only the path is set. The 72 hour lifetime and the week of keeping that the tests below
    // measure are therefore the defaults of DepoAyarlari, and changing those breaks these tests.
    DepoAyarlari a;
    a.yol = yol();
    return a;
  }
  std::filesystem::path yol() const { return GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi)); }
  GeciciKlasor klasor_;
};

TEST_F(DepoTest, KabulEdilenIsSaklanirNumarasiSirayaGoreArtar) {
  TeslimDeposu depo(ayarlar());
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  EXPECT_FALSE(std::filesystem::exists(yol())) << "no file before the first job";

  std::vector<std::string> nolar;
  // Counted from 1, twelve jobs go past 9. As plain text "10" would sort before "9", so the order
  // checked below holds only because the numbers are padded with zeros.
  for (int i = 0; i < 12; ++i) {
    auto k = depo.kabulEt(gonderim(R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})"), kT0 + std::chrono::seconds(i));
    ASSERT_TRUE(k) << k.error().metin();
    EXPECT_EQ(k->tur, TeslimKabulu::Tur::Yeni);
    EXPECT_EQ(k->durum, TeslimDurumu::Bekliyor);
    nolar.push_back(k->isNo);
  }
  EXPECT_TRUE(std::is_sorted(nolar.begin(), nolar.end())) << "as text, in acceptance order";
  // is_sorted also accepts equal neighbours, so a number given out twice would pass it; the set
  // drops duplicates and shows them as a smaller size.
  EXPECT_EQ(std::set<std::string>(nolar.begin(), nolar.end()).size(), nolar.size());

  auto is = depo.getir(*isNoCoz(nolar[3]));
  // There are two layers to check: the outer one says whether the store could be read, the inner
  // one whether there is such a job. Both must hold before the fields are touched.
  ASSERT_TRUE(is && *is);
  EXPECT_EQ((*is)->terazi, "127.0.0.1:4001");
  EXPECT_EQ((*is)->durum, TeslimDurumu::Bekliyor);
  EXPECT_EQ((*is)->kabul, kT0 + 3s);
  EXPECT_EQ((*is)->denemeSayisi, 0);
  EXPECT_EQ((*is)->urunSayisi, 1);

  // The body comes back exactly as it went in.
  auto b = depo.baslat(*isNoCoz(nolar[0]), kT0 + 20s);
  ASSERT_TRUE(b && *b);
  EXPECT_EQ((*b)->govde, R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})");
  // The try is counted when it starts, not when it ends, so one that never reports back has still
  // been counted.
  EXPECT_EQ((*b)->denemeSayisi, 1);
  // A running job whose outcome was never written is taken again; an ended one never.
  auto ikinci = depo.baslat(*isNoCoz(nolar[0]), kT0 + 21s);
  ASSERT_TRUE(ikinci && *ikinci);
  EXPECT_EQ((*ikinci)->denemeSayisi, 2);
  ASSERT_TRUE(depo.tamamla(*isNoCoz(nolar[0]), kT0 + 22s, model::TeslimSonucu{200, "", 1}));
  auto ucuncu = depo.baslat(*isNoCoz(nolar[0]), kT0 + 23s);
  // Asking to start an ended job is not an error: the outer result is good and the inner one is
  // empty, which tells the caller there is nothing to run.
  ASSERT_TRUE(ucuncu);
  EXPECT_FALSE(*ucuncu);
}

// A key is bound to the whole request: operation, scale and body. Any of these differing under the
// same key is a conflict that names the first job, and nothing new is stored.
TEST_F(DepoTest, AyniAnahtar) {
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1"}]})";
  // One trailing space leaves the JSON's meaning as it was, yet it must count as another body: the
  // comparison is of the text, not of the parsed content. Both strings are declared before the
  // table because its requests are built from views of them.
  const std::string baskaGovde = govde + " ";
  const struct {
    const char* ad;
    model::TeslimIstegi istek;
    std::chrono::milliseconds sonra;
    TeslimKabulu::Tur beklenen;
  } durumlar[] = {
      {"same key, same body", gonderim(govde, "k1"), 1h, TeslimKabulu::Tur::Tekrar},
      {"same key, another body", gonderim(baskaGovde, "k1"), 1h, TeslimKabulu::Tur::Cakisma},
      {"same key, another scale", gonderim(govde, "k1", "127.0.0.2"), 1h, TeslimKabulu::Tur::Cakisma},
      {"same key, a clear", model::TeslimIstegi{model::TeslimIslemi::TumunuSil, "127.0.0.1", 4001, govde, {}, "k1"},
       1h, TeslimKabulu::Tur::Cakisma},
      {"another key", gonderim(govde, "k2"), 1h, TeslimKabulu::Tur::Yeni},
      {"no key", gonderim(govde), 1h, TeslimKabulu::Tur::Yeni},
      {"same key after the job's lifetime", gonderim(baskaGovde, "k1"), 73h, TeslimKabulu::Tur::Yeni},
  };
  // In the 73h row the first job's 72 hours are over, so its key is free again even though no
  // clean-up was called. The old job is still listed next to the new one, hence a size of 2.
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The previous row's store has been destroyed by now, so removing the file gives this row an
    // empty one; otherwise "k1" would still be known from the row before.
    std::filesystem::remove(yol());
    TeslimDeposu depo(ayarlar());
    auto ilk = depo.kabulEt(gonderim(govde, "k1"), kT0);
    ASSERT_TRUE(ilk);
    auto ikinci = depo.kabulEt(d.istek, kT0 + d.sonra);
    ASSERT_TRUE(ikinci) << ikinci.error().metin();
    EXPECT_EQ(ikinci->tur, d.beklenen);
    if (d.beklenen == TeslimKabulu::Tur::Yeni) {
      EXPECT_NE(ikinci->isNo, ilk->isNo);
    } else {
      EXPECT_EQ(ikinci->isNo, ilk->isNo);
    }
    auto hepsi = depo.listele(model::IsFiltresi{});
    ASSERT_TRUE(hepsi);
    EXPECT_EQ(hepsi->size(), d.beklenen == TeslimKabulu::Tur::Yeni ? 2u : 1u) << "a repeat stores nothing";
  }
}

// A repeat reports where the job stands now, not how it stood when accepted: it was waiting at
// first, has been started and finished since, and the same key then answers Tamamlandi.
TEST_F(DepoTest, TekrarlananAnahtarIsinGuncelDurumunuSoyler) {
  TeslimDeposu depo(ayarlar());
  const std::string govde = R"({"ip":"127.0.0.1"})";
  auto ilk = depo.kabulEt(gonderim(govde, "k"), kT0);
  ASSERT_TRUE(ilk);
  const auto no = *isNoCoz(ilk->isNo);
  ASSERT_TRUE(depo.baslat(no, kT0 + 1s));
  ASSERT_TRUE(depo.tamamla(no, kT0 + 2s, model::TeslimSonucu{200, "", 1}));
  auto tekrar = depo.kabulEt(gonderim(govde, "k"), kT0 + 3s);
  ASSERT_TRUE(tekrar);
  EXPECT_EQ(tekrar->tur, TeslimKabulu::Tur::Tekrar);
  EXPECT_EQ(tekrar->durum, TeslimDurumu::Tamamlandi) << "compared by its digest once the body has gone";
}

TEST_F(DepoTest, Sinirlar) {
  const struct {
    const char* ad;
    std::int64_t enCokBekleyen;
    std::int64_t enCokBayt;
    std::size_t govdeBoyu;
    int kabulEdilen;
  } durumlar[] = {
      {"job count", 3, std::int64_t{1} << 40, 10, 3},
      {"stored bytes", 100, 25, 10, 2},
      {"one body over the byte limit", 100, 9, 10, 0},
  };
  // Each row lets one limit decide. With 25 bytes allowed and bodies of 10, two make 20 and fit,
  // while a third would make 30 and is refused. With 9 allowed, even the first body is too large.
  // In the first row the byte limit is far out of reach, so the count of 3 decides.
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::filesystem::remove(yol());
    DepoAyarlari a = ayarlar();
    a.enCokBekleyen = d.enCokBekleyen;
    a.enCokGovdeBayti = d.enCokBayt;
    TeslimDeposu depo(a);
    const std::string govde(d.govdeBoyu, ' ');
    int kabul = 0;
    // Five attempts are more than any row accepts, so the refusal and its message are reached in
    // every row.
    for (int i = 0; i < 5; ++i) {
      auto k = depo.kabulEt(gonderim(govde), kT0);
      if (!k) {
        EXPECT_EQ(k.error().metin(), "teslim deposu: teslim kuyruğu dolu");
        break;
      }
      ++kabul;
    }
    EXPECT_EQ(kabul, d.kabulEdilen);
    auto hepsi = depo.listele(model::IsFiltresi{});
    ASSERT_TRUE(hepsi);
    EXPECT_EQ(hepsi->size(), static_cast<std::size_t>(d.kabulEdilen)) << "a refused job leaves nothing behind";
    // A delivered job frees its place.
    if (d.kabulEdilen > 0) {
      const auto no = *isNoCoz(hepsi->back().isNo);
      ASSERT_TRUE(depo.baslat(no, kT0));
      ASSERT_TRUE(depo.tamamla(no, kT0, model::TeslimSonucu{200, "", 1}));
      // A finished job counts neither as waiting nor by its bytes. In the byte row 10 remain after
      // it, and another 10 make 20 of the 25 allowed.
      EXPECT_TRUE(depo.kabulEt(gonderim(govde), kT0));
    }
  }
}

TEST_F(DepoTest, YenidenAcilincaCalisanIsTekrarBekler) {
  std::int64_t no = 0;
  {
    // The inner scope closes this store while the file still says the job is running. What stands
    // for the crash is the missing tamamla or yenidenBekle, not the way the object goes away.
    TeslimDeposu depo(ayarlar());
    auto k = depo.kabulEt(gonderim("{}"), kT0);
    ASSERT_TRUE(k);
    no = *isNoCoz(k->isNo);
    auto b = depo.baslat(no, kT0 + 1s);
    ASSERT_TRUE(b && *b);
    // The program ends here without the try's end: a crash.
  }
  TeslimDeposu depo(ayarlar());
  ASSERT_TRUE(depo.baslangictaAc(kT0 + 10s));
  auto is = depo.getir(no);
  ASSERT_TRUE(is && *is);
  EXPECT_EQ((*is)->durum, TeslimDurumu::Bekliyor);
  // Going back to waiting does not take back the interrupted try; it stays in the count.
  EXPECT_EQ((*is)->denemeSayisi, 1);
  auto bas = depo.siradakiler();
  ASSERT_TRUE(bas);
  ASSERT_EQ(bas->size(), 1u);
  EXPECT_EQ(bas->front().no, no);
  // The job is due by the time of the opening, so an interrupted delivery is not held back by a
  // wait.
  EXPECT_LE(bas->front().sonrakiDeneme, kT0 + 10s);
  // Numbers go on after the restart.
  auto yeni = depo.kabulEt(gonderim("{}"), kT0 + 11s);
  ASSERT_TRUE(yeni);
  EXPECT_GT(*isNoCoz(yeni->isNo), no);
}

TEST_F(DepoTest, HerTerazininEnEskiIsiSiradadir) {
  TeslimDeposu depo(ayarlar());
  std::vector<std::int64_t> nolar;
  for (const auto& [ip, port] : std::vector<std::pair<std::string, int>>{
           {"127.0.0.1", 4001}, {"127.0.0.2", 4001}, {"127.0.0.1", 4001}, {"127.0.0.1", 4002}}) {
    auto k = depo.kabulEt(gonderim("{}", std::nullopt, ip, port), kT0);
    ASSERT_TRUE(k);
    nolar.push_back(*isNoCoz(k->isNo));
  }
  auto bas = depo.siradakiler();
  ASSERT_TRUE(bas);
  std::set<std::int64_t> baslar;
  for (const auto& s : *bas) baslar.insert(s.no);
  // The third job stands behind the first on the same address and port, so it is no head. The
  // fourth shares only the address: another port is another scale with a queue of its own.
  EXPECT_EQ(baslar, (std::set<std::int64_t>{nolar[0], nolar[1], nolar[3]}));
  // The mark itself is included, so the job with that number is in the list, and the oldest comes
  // first.
  auto birinci = depo.bekleyenler("127.0.0.1", 4001, nolar[2]);
  ASSERT_TRUE(birinci);
  EXPECT_EQ(*birinci, (std::vector<std::int64_t>{nolar[0], nolar[2]}));
  // The mark may belong to another scale's job, since it is compared as a number only. nolar[1]
  // lies between this scale's two jobs and so cuts off the later one.
  auto sinirli = depo.bekleyenler("127.0.0.1", 4001, nolar[1]);
  ASSERT_TRUE(sinirli);
  EXPECT_EQ(*sinirli, (std::vector<std::int64_t>{nolar[0]})) << "only jobs accepted up to the mark";
  // Only the head of a scale has a try of its own planned.
  EXPECT_TRUE((*depo.getir(nolar[0]))->sonrakiDeneme);
  EXPECT_FALSE((*depo.getir(nolar[2]))->sonrakiDeneme);
  EXPECT_TRUE((*depo.getir(nolar[3]))->sonrakiDeneme);
}

TEST_F(DepoTest, OmruBitenIsBasarisizOlurOzetiBirHaftaKalir) {
  TeslimDeposu depo(ayarlar());
  auto denenen = depo.kabulEt(gonderim("{}"), kT0);
  auto denenmeyen = depo.kabulEt(gonderim("{}"), kT0);
  ASSERT_TRUE(denenen && denenmeyen);
  const auto no = *isNoCoz(denenen->isNo);
  ASSERT_TRUE(depo.baslat(no, kT0 + 1s));
  ASSERT_TRUE(depo.yenidenBekle(no, kT0 + 6s, model::TeslimSonucu{502, "Bağlantı kurulamadı", 0}));
  ASSERT_TRUE(depo.omruBitenleriBitir(kT0 + 71h));
  EXPECT_EQ((*depo.getir(no))->durum, TeslimDurumu::Bekliyor);
  // Exactly 72 hours after acceptance is already over, while 71 hours was not. The failed try in
  // between did not extend the lifetime, which counts from kT0.
  ASSERT_TRUE(depo.omruBitenleriBitir(kT0 + 72h));
  auto is = *depo.getir(no);
  EXPECT_EQ(is->durum, TeslimDurumu::Basarisiz);
  ASSERT_TRUE(is->sonuc);
  EXPECT_EQ(is->sonuc->durum, 502u);
  EXPECT_EQ(is->sonuc->hataMesaji, "Bağlantı kurulamadı") << "the last try's message stays";
  auto hic = *depo.getir(*isNoCoz(denenmeyen->isNo));
  EXPECT_EQ(hic->durum, TeslimDurumu::Basarisiz);
  EXPECT_EQ(hic->sonuc->hataMesaji, "teslim süresi doldu");
  // With no try made there is no status to report, only the message that the time ran out.
  EXPECT_FALSE(hic->sonuc->durum);

  // The week counts from the job's end at 72 hours, not from its acceptance. It is still there one
  // second before 240 hours and gone one second after.
  ASSERT_TRUE(depo.eskileriSil(kT0 + 72h + 24h * 7 - 1s));
  EXPECT_TRUE(*depo.getir(no));
  ASSERT_TRUE(depo.eskileriSil(kT0 + 72h + 24h * 7 + 1s));
  EXPECT_FALSE(*depo.getir(no));
}

TEST_F(DepoTest, IptalYalnizBekleyenIsi) {
  TeslimDeposu depo(ayarlar());
  auto a = depo.kabulEt(gonderim("{}"), kT0);
  auto b = depo.kabulEt(gonderim("{}"), kT0);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(depo.baslat(*isNoCoz(b->isNo), kT0));
  // The rows depend on their order: the first cancels the job that the second then finds already
  // cancelled.
  const struct {
    std::int64_t no;
    model::TeslimIptali::Tur beklenen;
  } durumlar[] = {
      {*isNoCoz(a->isNo), model::TeslimIptali::Tur::Iptal},
      {*isNoCoz(a->isNo), model::TeslimIptali::Tur::Olmaz},  // already cancelled
      {*isNoCoz(b->isNo), model::TeslimIptali::Tur::Olmaz},  // running
      {999, model::TeslimIptali::Tur::Bulunamadi},
  };
  for (const auto& d : durumlar) {
    auto i = depo.iptalEt(d.no, kT0 + 1s);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->tur, d.beklenen) << d.no;
  }
  EXPECT_EQ((*depo.getir(*isNoCoz(a->isNo)))->durum, TeslimDurumu::Iptal);
}

TEST(IsNo, Cozumleme) {
  EXPECT_EQ(isNoMetni(42), "000000000042");
  EXPECT_EQ(isNoCoz("000000000042"), 42);
  EXPECT_EQ(isNoCoz("42"), 42);
  // Signs, blanks, trailing letters and zero are refused, not trimmed or cut short. The run of
  // nines is above 9223372036854775807, the largest 64-bit signed value, and must fail instead of
  // wrapping round.
  for (const char* kotu : {"", "0", "-1", "+1", "4a", " 1", "1 ", "9999999999999999999"}) {
    EXPECT_FALSE(isNoCoz(kotu)) << kotu;
  }
}

// A file that is there but cannot be used is the operator's: the store says why, and
// leaves it exactly as it was.
TEST_F(DepoTest, KullanilamayanDosyaOlduguGibiKalir) {
  const struct {
    const char* ad;
    std::string icerik;
    const char* nedenParcasi;
  } durumlar[] = {
      {"not a database", std::string(8192, 'x'), "file is not a database"},
      {"a database of something else", "", "bu programın deposu değil"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::filesystem::remove(yol());
    std::string icerik = d.icerik;
    if (icerik.empty()) {
      // Another program's database: valid, but with a table of its own.
      Vt vt = std::move(*Vt::ac(yol(), true));
      ASSERT_TRUE(vt.yurut("CREATE TABLE baska(x); INSERT INTO baska VALUES (1);"));
      // Assigning an empty Vt lets go of the database before its bytes are read as the reference
      // for the comparison below.
      vt = Vt();
      icerik = GeciciKlasor::oku(klasor_.yol(kDepoDosyasi));
    } else {
      GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), icerik);
    }
    TeslimDeposu depo(ayarlar());
    auto ac = depo.baslangictaAc(kT0);
    ASSERT_FALSE(ac);
    EXPECT_TRUE(ac.error().metin().starts_with("teslim deposu: ")) << ac.error().metin();
    EXPECT_NE(ac.error().metin().find(d.nedenParcasi), std::string::npos) << ac.error().metin();
    // Accepting a job must not get round the failed opening by starting a new file. It fails with
    // the same text, and so does the summary, so the operator reads one reason everywhere.
    auto k = depo.kabulEt(gonderim("{}"), kT0);
    ASSERT_FALSE(k);
    EXPECT_EQ(k.error().metin(), ac.error().metin());
    EXPECT_EQ(depo.ozet().depoHatasi, ac.error().metin());
    EXPECT_EQ(GeciciKlasor::oku(klasor_.yol(kDepoDosyasi)), icerik);
    // A write-ahead log beside the file would show that the store had begun to use a database that
    // is not its own, even with the main file's bytes unchanged.
    EXPECT_FALSE(std::filesystem::exists(klasor_.yol(std::string(kDepoDosyasi) + "-wal")));
  }
}

}  // namespace
}  // namespace varnik::teslim
