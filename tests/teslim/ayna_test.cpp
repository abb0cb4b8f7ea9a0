// The record of what each scale confirmed, over a real store: which products a send of
// only the changed ones leaves out, a send that did not end 200 or was cut off leaving its
// products unknown, a store that refuses writes, a clear, a run without the record, and
// the older store's jobs kept when the file gains the record's tables.

#include "internal/teslim/ayna.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;
using model::Urun;
using model::UrunListesi;
using sdl::test::GeciciKlasor;

const model::Zaman kT0 = model::Zaman(std::chrono::seconds(1'800'000'000));

Urun urun(std::string plu, std::string fiyat = "1.00", std::string ad = "Çay") {
  Urun u;
  u.PluNo = std::move(plu);
  u.Ad = std::move(ad);
  u.Fiyat = std::move(fiyat);
  u.BirimNo = 3;
  return u;
}

UrunListesi liste(int n, std::string fiyat = "1.00") {
  std::vector<Urun> u;
  for (int i = 1; i <= n; ++i) u.push_back(urun(std::to_string(i), fiyat));
  return UrunListesi(u);
}

std::vector<std::string> pluNolari(const UrunListesi& l) {
  std::vector<std::string> s;
  for (const auto& u : l) s.emplace_back(u.PluNo);
  return s;
}

// The record's questions, waited for: they answer from the store's thread.
template <class T, class Sor>
Sonuclu<T> bekle(Sor sor) {
  std::promise<Sonuclu<T>> p;
  auto f = p.get_future();
  sor([&p](Sonuclu<T> r) { p.set_value(std::move(r)); });
  return f.get();
}
Sonuclu<std::optional<std::vector<model::KayitliUrun>>> urunleri(TeraziAynasi& a, std::string ip, int port,
                                                                model::KayitFiltresi f) {
  return bekle<std::optional<std::vector<model::KayitliUrun>>>([&](auto b) { a.urunler(ip, port, f, b); });
}
Sonuclu<std::vector<model::TeraziKaydi>> terazileri(TeraziAynasi& a) {
  return bekle<std::vector<model::TeraziKaydi>>([&](auto b) { a.teraziler(b); });
}
Sonuclu<bool> unutVe(TeraziAynasi& a, std::string ip, int port) {
  return bekle<bool>([&](auto b) { a.unut(ip, port, b); });
}

class AynaTest : public testing::Test {
 protected:
  DepoAyarlari depoAyarlari(bool ayna = true) const {
    DepoAyarlari a;
    a.yol = GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi));
    a.ayna = ayna;
    return a;
  }
  AynaAyarlari aynaAyarlari() {
    AynaAyarlari a;
    a.tazelik = 168h;
    a.saat = [this] { return simdi_; };
    return a;
  }
  // A send under the record that the scale answers with `sonuc`; the products it was
  // given are kept in `giden_`.
  Sonuclu<model::Sonuc> gonder(TeraziAynasi& ayna, const UrunListesi& urunler, bool yalniz,
                               Sonuclu<model::Sonuc> sonuc = model::Sonuc{true, {}, 0}, int port = 4001) {
    giden_.reset();
    return ayna.urunGonder("127.0.0.1", port, urunler, yalniz, [&](const UrunListesi& l) {
      giden_ = l;
      if (sonuc && sonuc->Basarili) sonuc->IslenenKayitSayisi = static_cast<std::int32_t>(l.size());
      return sonuc;
    });
  }

  GeciciKlasor klasor_;
  model::Zaman simdi_ = kT0;
  std::optional<UrunListesi> giden_;
};

TEST_F(AynaTest, YalnizcaDegisenlerKayittanFarkliOlanlaridir) {
  // Against a record of one product, each case the same product or another form of it.
  Urun kayitli = urun("17", "12.50", "Şeker Pancarı");
  kayitli.EtiketFlag = "27";
  const struct {
    const char* ad;
    std::function<void(Urun&)> degistir;
    std::chrono::hours sonra;
    bool gider;
  } durumlar[] = {
      {"the same", [](Urun&) {}, 0h, false},
      {"another price", [](Urun& u) { u.Fiyat = "12.60"; }, 0h, true},
      {"another name", [](Urun& u) { u.Ad = "Şeker pancarı"; }, 0h, true},
      {"a label flag left blank gets the same default", [](Urun& u) { u.EtiketFlag = ""; }, 0h, false},
      {"unit 0 is unit 3", [](Urun& u) { u.BirimNo = 0; }, 0h, false},
      {"an index number left blank is the PLU number", [](Urun& u) { u.IndeksNo = "17"; }, 0h, false},
      {"a label format given as its default", [](Urun& u) { u.EtiketFormatNo = 1; }, 0h, false},
      {"a label format given as 0", [](Urun& u) { u.EtiketFormatNo = 0; }, 0h, true},
      {"a shelf life not written either way", [](Urun& u) { u.RafOmruGun = -4; }, 0h, false},
      {"a shelf life", [](Urun& u) { u.RafOmruGun = 5; }, 0h, true},
      {"another unit", [](Urun& u) { u.BirimNo = 1; }, 0h, true},
      {"within the freshness", [](Urun&) {}, 167h, false},
      {"older than the freshness", [](Urun&) {}, 169h, true},
      {"stamped ahead of a clock set back since", [](Urun&) {}, -2h, true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::filesystem::remove(depoAyarlari().yol);
    TeslimDeposu depo(depoAyarlari());
    TeraziAynasi ayna(aynaAyarlari(), depo);
    simdi_ = kT0;
    ASSERT_TRUE(gonder(ayna, UrunListesi{kayitli, urun("18")}, false));
    simdi_ = kT0 + d.sonra;
    Urun yeni = kayitli;
    d.degistir(yeni);
    auto s = gonder(ayna, UrunListesi{yeni, urun("19")}, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AtlananKayitSayisi, d.gider ? 0 : 1);
    ASSERT_TRUE(giden_);
    EXPECT_EQ(pluNolari(*giden_), d.gider ? (std::vector<std::string>{"17", "19"}) : (std::vector<std::string>{"19"}));
  }
}

TEST_F(AynaTest, HicDegisenYoksaTeraziyeGidilmez) {
  TeslimDeposu depo(depoAyarlari());
  TeraziAynasi ayna(aynaAyarlari(), depo);
  ASSERT_TRUE(gonder(ayna, liste(50), true));  // nothing recorded yet: all go
  EXPECT_EQ(giden_->size(), 50u);
  auto s = gonder(ayna, liste(50), true);
  ASSERT_TRUE(s);
  EXPECT_FALSE(giden_) << "the scale was given a task";
  EXPECT_TRUE(s->Basarili);
  EXPECT_EQ(s->IslenenKayitSayisi, 0);
  EXPECT_EQ(s->AtlananKayitSayisi, 50);
  // Without the preference everything goes and no count is given.
  auto hepsi = gonder(ayna, liste(50), false);
  EXPECT_EQ(giden_->size(), 50u);
  EXPECT_FALSE(hepsi->AtlananKayitSayisi);
}

TEST_F(AynaTest, IkiKezGelenPluHerZamanGider) {
  TeslimDeposu depo(depoAyarlari());
  TeraziAynasi ayna(aynaAyarlari(), depo);
  ASSERT_TRUE(gonder(ayna, UrunListesi{urun("1", "1.00"), urun("2")}, false));
  // The record shows PLU 1 at 1.00, but the list ends with it at 2.00: both go, in order.
  auto s = gonder(ayna, UrunListesi{urun("1", "1.00"), urun("2"), urun("1", "2.00")}, true);
  EXPECT_EQ(pluNolari(*giden_), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(s->AtlananKayitSayisi, 1);
  // The later one is what the scale holds.
  auto kayit = urunleri(ayna, "127.0.0.1", 4001, {.pluNo = "1"});
  ASSERT_TRUE(kayit && *kayit);
  ASSERT_EQ((*kayit)->size(), 1u);
  EXPECT_NE((*kayit)->front().alanlarJson.find(R"("fiyat":"2.00")"), std::string::npos) << (*kayit)->front().alanlarJson;
}

TEST_F(AynaTest, IkiyuzOlmayanGonderimUrunleriniBilinmezBirakir) {
  const struct {
    const char* ad;
    Sonuclu<model::Sonuc> sonuc;
  } durumlar[] = {
      {"refused by the scale (502)", model::Sonuc{false, "bağlantı yok", 0}},
      {"not carried out (503)", hataDon("context deadline exceeded")},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::filesystem::remove(depoAyarlari().yol);
    TeslimDeposu depo(depoAyarlari());
    TeraziAynasi ayna(aynaAyarlari(), depo);
    ASSERT_TRUE(gonder(ayna, liste(10, "1.00"), false));
    // Products 1-5 with the old price, 6-10 with a new one; the send fails.
    UrunListesi karma;
    for (int i = 1; i <= 10; ++i) karma.ekle(urun(std::to_string(i), i <= 5 ? "1.00" : "2.00"));
    (void)gonder(ayna, karma, true, d.sonuc);
    EXPECT_EQ(giden_->size(), 5u);
    // The scale may hold either price of 6-10 now: the old list sends them again.
    auto s = gonder(ayna, liste(10, "1.00"), true);
    EXPECT_EQ(pluNolari(*giden_), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
    EXPECT_EQ(s->AtlananKayitSayisi, 5);
  }
}

TEST_F(AynaTest, KesilenGonderimdenSonraUrunleriBilinmez) {
  {
    TeslimDeposu depo(depoAyarlari());
    TeraziAynasi ayna(aynaAyarlari(), depo);
    ASSERT_TRUE(gonder(ayna, liste(10, "1.00"), false));
    // The process dies while the scale stores products 1-4 anew: the plan was made, no
    // outcome was ever written.
    (void)ayna.planla("127.0.0.1", 4001, liste(4, "3.00"), false);
  }
  TeslimDeposu depo(depoAyarlari());
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  TeraziAynasi ayna(aynaAyarlari(), depo);
  auto s = gonder(ayna, liste(10, "1.00"), true);
  EXPECT_EQ(pluNolari(*giden_), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(s->AtlananKayitSayisi, 6);
}

TEST_F(AynaTest, DepoYazmazkenKayitKullanilmaz) {
  TeslimDeposu depo(depoAyarlari());
  TeraziAynasi ayna(aynaAyarlari(), depo);
  auto salt = [&](bool evet) {
    ASSERT_TRUE(depo.okurken([&](Vt& vt) { return vt.yurut(evet ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0"); }));
  };
  ASSERT_TRUE(gonder(ayna, liste(10, "1.00"), false));
  ASSERT_TRUE(gonder(ayna, liste(10, "1.00"), false, model::Sonuc{true, {}, 0}, 4002));
  salt(true);
  // The store refuses every write: the send goes whole, the preference not applied, and
  // the record's rows keep claiming the old price.
  auto s = gonder(ayna, liste(10, "2.00"), true);
  ASSERT_TRUE(s);
  EXPECT_EQ(giden_->size(), 10u);
  EXPECT_FALSE(s->AtlananKayitSayisi);
  salt(false);
  // The old list must go whole: the scale holds the new price whatever the rows say.
  s = gonder(ayna, liste(10, "1.00"), true);
  EXPECT_EQ(giden_->size(), 10u);
  EXPECT_EQ(s->AtlananKayitSayisi, 0);
  // Brought up to date by that send, the record is used again.
  s = gonder(ayna, liste(10, "1.00"), true);
  EXPECT_FALSE(giden_);
  EXPECT_EQ(s->AtlananKayitSayisi, 10);
  // Another scale was never in doubt.
  s = gonder(ayna, liste(10, "1.00"), true, model::Sonuc{true, {}, 0}, 4002);
  EXPECT_EQ(s->AtlananKayitSayisi, 10);
}

TEST_F(AynaTest, SilmeKaydiBosaltirSonrakiGonderimTamGider) {
  TeslimDeposu depo(depoAyarlari());
  TeraziAynasi ayna(aynaAyarlari(), depo);
  ASSERT_TRUE(gonder(ayna, liste(10), false));
  auto sil = ayna.tumunuSil("127.0.0.1", 4001, [] { return Sonuclu<model::Sonuc>(model::Sonuc{true, {}, 0}); });
  ASSERT_TRUE(sil && sil->Basarili);
  auto t = terazileri(ayna);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 1u);
  EXPECT_EQ(t->front().urunSayisi, 0);
  EXPECT_TRUE(t->front().sonSilme);
  EXPECT_EQ(gonder(ayna, liste(10), true)->AtlananKayitSayisi, 0);
  EXPECT_EQ(giden_->size(), 10u);
  // A clear the scale refused leaves nothing claimed either.
  (void)ayna.tumunuSil("127.0.0.1", 4001, [] { return Sonuclu<model::Sonuc>(model::Sonuc{false, "yok", 0}); });
  EXPECT_EQ(gonder(ayna, liste(10), true)->AtlananKayitSayisi, 0);
}

TEST_F(AynaTest, KayitGosterilirVeUnutulur) {
  TeslimDeposu depo(depoAyarlari());
  TeraziAynasi ayna(aynaAyarlari(), depo);
  EXPECT_EQ(urunleri(ayna, "127.0.0.1", 4001, {}).value(), std::nullopt);  // no store yet: nothing known
  ASSERT_TRUE(gonder(ayna, liste(12), false));
  auto hepsi = urunleri(ayna, "127.0.0.1", 4001, {.pluNo = std::nullopt, .limit = 100});
  ASSERT_TRUE(hepsi && *hepsi);
  ASSERT_EQ((*hepsi)->size(), 12u);
  // By PLU number as a number reads.
  EXPECT_NE((*hepsi)->at(1).alanlarJson.find(R"("pluNo":"2")"), std::string::npos);
  EXPECT_NE((*hepsi)->at(9).alanlarJson.find(R"("pluNo":"10")"), std::string::npos);
  EXPECT_EQ((*hepsi)->front().teslimZamani, kT0);
  EXPECT_EQ((*hepsi)->front().isNo, std::nullopt);
  EXPECT_EQ((*hepsi)->front().alanlarJson,
            R"({"pluNo":"1","indeksNo":"1","barkod":"","ad":"Çay","fiyat":"1.00","birimNo":3,"grupNo":0,)"
            R"("etiketFormatNo":1,"barkodFormatNo":1,"etiketFlag":"27","rafOmruGun":0})");
  EXPECT_EQ(urunleri(ayna, "127.0.0.1", 4001, {.pluNo = std::nullopt, .limit = 5})->value().size(), 5u);
  EXPECT_EQ(urunleri(ayna, "127.0.0.1", 4001, {.pluNo = "99"})->value().size(), 0u);
  EXPECT_EQ(urunleri(ayna, "127.0.0.1", 4002, {}).value(), std::nullopt);

  EXPECT_EQ(unutVe(ayna, "127.0.0.1", 4001).value(), true);
  EXPECT_EQ(unutVe(ayna, "127.0.0.1", 4001).value(), false);
  EXPECT_EQ(urunleri(ayna, "127.0.0.1", 4001, {}).value(), std::nullopt);
  EXPECT_EQ(gonder(ayna, liste(12), true)->AtlananKayitSayisi, 0);
}

TEST_F(AynaTest, KayitsizCalisanProgramKaydiBosaltir) {
  {
    TeslimDeposu depo(depoAyarlari());
    TeraziAynasi ayna(aynaAyarlari(), depo);
    ASSERT_TRUE(gonder(ayna, liste(3), false));
  }
  {
    // A run without the record would send without writing it down.
    TeslimDeposu depo(depoAyarlari(false));
    ASSERT_TRUE(depo.baslangictaAc(kT0));
  }
  TeslimDeposu depo(depoAyarlari());
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  TeraziAynasi ayna(aynaAyarlari(), depo);
  EXPECT_EQ(terazileri(ayna)->size(), 0u);
  EXPECT_EQ(gonder(ayna, liste(3), true)->AtlananKayitSayisi, 0);
}

TEST_F(AynaTest, PakettekiMetinKodSayfasindanGecmisHalidir) {
  // A code page without the Turkish letters: the scale gets a neighbour in their place,
  // so names that differ only in those letters are the same to it.
  const PaketMetni latin = [](std::string_view s) -> Sonuclu<std::string> {
    std::string r(s);
    for (auto [tr, yerine] : {std::pair{"ş", "s"}, {"Ş", "S"}, {"ı", "i"}, {"ğ", "g"}}) {
      for (std::size_t i; (i = r.find(tr)) != std::string::npos;) r.replace(i, std::string_view(tr).size(), yerine);
    }
    return r;
  };
  auto a = paketteki(model::gorunum(urun("5", "1.00", "Şiş")), latin);
  auto b = paketteki(model::gorunum(urun("5", "1.00", "Sis")), latin);
  auto c = paketteki(model::gorunum(urun("5", "1.00", "Şiş")), {});
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->alanlarJson, b->alanlarJson);
  EXPECT_NE(a->alanlarJson, c->alanlarJson);
  EXPECT_NE(c->alanlarJson.find(R"("ad":"Şiş")"), std::string::npos);
  const PaketMetni reddeden = [](std::string_view) -> Sonuclu<std::string> { return hataDon("invalid argument"); };
  EXPECT_FALSE(paketteki(model::gorunum(urun("5")), reddeden));
}

TEST_F(AynaTest, EskiDepoYeniSemayaIsleriyleGecer) {
  // A store of the version before the record, with one waiting job.
  {
    Vt vt = std::move(*Vt::ac(depoAyarlari().yol, true));
    ASSERT_TRUE(vt.yurut(R"sql(
CREATE TABLE isler(no INTEGER PRIMARY KEY AUTOINCREMENT, islem INTEGER NOT NULL, ip TEXT NOT NULL,
  port INTEGER NOT NULL, urunSayisi INTEGER, govdeBoyu INTEGER NOT NULL, govdeOzeti INTEGER NOT NULL,
  anahtar TEXT, durum INTEGER NOT NULL, kabul INTEGER NOT NULL, omurSonu INTEGER NOT NULL,
  denemeSayisi INTEGER NOT NULL DEFAULT 0, sonDeneme INTEGER, sonrakiDeneme INTEGER, bitis INTEGER,
  sonucDurum INTEGER, sonucMesaj TEXT, sonucSayi INTEGER);
CREATE TABLE govdeler(no INTEGER PRIMARY KEY, govde BLOB NOT NULL);
INSERT INTO isler(islem, ip, port, urunSayisi, govdeBoyu, govdeOzeti, durum, kabul, omurSonu, sonrakiDeneme)
  VALUES (0, '127.0.0.1', 4001, 1, 2, 0, 0, 1800000000000, 1900000000000, 1800000000000);
INSERT INTO govdeler VALUES (1, X'7B7D');
PRAGMA user_version = 1;)sql"));
  }
  TeslimDeposu depo(depoAyarlari());
  ASSERT_TRUE(depo.baslangictaAc(kT0));
  auto is = depo.getir(1);
  ASSERT_TRUE(is && *is);
  EXPECT_EQ((*is)->durum, model::TeslimDurumu::Bekliyor);
  EXPECT_FALSE((*is)->sonuc);
  TeraziAynasi ayna(aynaAyarlari(), depo);
  EXPECT_TRUE(gonder(ayna, liste(2), false));
  EXPECT_EQ(terazileri(ayna)->size(), 1u);
}

}  // namespace
}  // namespace varnik::teslim
