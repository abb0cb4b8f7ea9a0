// The three scale operations and pack building, against a scripted library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include "internal/ortak/log.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/gecici_dosya.hpp"
#include "internal/sdl/text.hpp"
#include "tests/client/sahte_kutuphane.hpp"

namespace varnik::sdl {
namespace {

using namespace std::chrono_literals;
using test::SahteKutuphane;
using test::Tamamlanma;
using Zaman = Tamamlanma::Zaman;
using Alanlar = std::vector<std::pair<std::int32_t, std::string>>;

// The limit runs from this call, so build the context in the call that uses it. Only time can end
// it here, as the parent is a default context that no test cancels.
Baglam sureli(std::chrono::milliseconds sure) { return Baglam::sureli(Baglam(), sure); }

// The path is UTF-8, and going through u8string keeps it from being read in the ANSI code page on
// Windows. Binary mode keeps "\r\n" as written, which the pack test compares byte for byte. A file
// that cannot be opened reads as an empty string.
std::string oku(const std::string& yol) {
  std::ifstream f(std::filesystem::path(std::u8string(yol.begin(), yol.end())), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// An empty file still counts as present, since its size is a value of 0; only a missing size means
// no file.
bool var(const std::string& yol) { return dosyaBoyutu(yol).has_value(); }

// The library's own texts are in the ANSI code page.
std::string ansi(std::string_view utf8) {
  std::string b = utf8ToACP(utf8).value();
  // The last byte is not part of the text: the "alan metinli" case expects the whole "ad çok uzun"
  // back. The fake hands the string out through c_str(), which supplies its own terminator.
  b.pop_back();
  return b;
}

// Fields other than PluNo keep the model's defaults, so a test sets just what it is about.
model::Urun urun(std::string plu) {
  model::Urun u;
  u.PluNo = std::move(plu);
  return u;
}

// lib is declared before client and so is destroyed after it, which keeps the reference the client
// was built with valid.
struct Islemler : ::testing::Test {
  SahteKutuphane lib;
  std::shared_ptr<Client> client = Client::NewClient(lib, 200ms);

  // Unless a test scripts otherwise, each task succeeds, its completion arriving from another
  // thread 5 ms after Connect.
  void SetUp() override { lib.tamamlanma = {Zaman::Sonra, 5ms}; }

  // Every file handed to the library is gone once the operation has returned.
  void TearDown() override {
    // This runs while the client is still alive and has not been closed by the fixture, so a file
    // removed only in Close or a destructor would fail here.
    for (const auto& yol : lib.gorevDosyalari()) EXPECT_FALSE(var(yol)) << yol;
  }
};

TEST_F(Islemler, BosListeHicbirSeyYapmaz) {
  // Two other reasons to fail are set up at once, a library that does not load and a context
  // already cancelled. The empty-list message must win over both. The message is the real proof
  // for loading, because yukle() is not recorded among the calls.
  lib.yukleme = hataDon("yok");
  std::stop_source s;
  s.request_stop();
  auto r = client->UrunGonder(Baglam(s.get_token(), Baglam::Saat::time_point::max()), "127.0.0.1", 1, {});
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Basarili);
  EXPECT_EQ(r->HataMesaji, "Gönderilecek ürün listesi boş.");
  EXPECT_TRUE(lib.cagrilar().empty());
}

TEST_F(Islemler, AlanlarSiraVeVarsayilanlarla) {
  // Product a shows the defaults: the blanks around 100 are trimmed, and with no IndeksNo item 4
  // repeats the PLU, so items 2 and 4 are both "100".
  model::Urun a = urun("  100 ");
  model::Urun b = urun("200");
  // Trimming depends on the field: " 7 " and " 31 " are written as 7 and 31, while Barkod and Ad
  // keep their blanks.
  b.IndeksNo = " 7 ";
  b.Barkod = " 869 ";
  b.Ad = " Beyaz Peynir ";
  b.Fiyat = "12.50";
  b.BirimNo = 2;
  b.GrupNo = -4;
  // A zero that was set explicitly is written as 0 in item 9; it is not taken for "unset", which
  // would give 1.
  b.EtiketFormatNo = 0;
  b.BarkodFormatNo = 5;
  b.EtiketFlag = " 31 ";
  b.RafOmruGun = 15;
  // Product c changes the unit alone to show what follows from it: with unit 2, items 10 and 11
  // default to 2 and 28, where product a has 1 and 27. A shelf life of -1 leaves item 33 out.
  model::Urun c = urun("300");
  c.BirimNo = 2;
  c.RafOmruGun = -1;

  auto r = client->UrunGonder(sureli(2s), "127.0.0.1", 4001, {a, b, c});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Basarili);
  EXPECT_EQ(r->IslenenKayitSayisi, 3);
  const Alanlar beklenen = {
      {2, "100"}, {4, "100"}, {3, ""},  {5, "3"},  {6, "0.00"}, {9, "1"}, {10, "1"}, {11, "27"}, {15, "0"}, {16, ""},
      {2, "200"}, {4, "7"},   {3, " 869 "}, {5, "2"}, {6, "12.50"}, {9, "0"}, {10, "5"}, {11, "31"}, {15, "-4"},
      {16, " Beyaz Peynir "}, {33, "15"},
      {2, "300"}, {4, "300"}, {3, ""},  {5, "2"},  {6, "0.00"}, {9, "1"}, {10, "2"}, {11, "28"}, {15, "0"}, {16, ""},
  };
  // The list is compared as a whole, so the order of items within a product matters and an extra
  // item 33 for a or c would fail.
  EXPECT_EQ(lib.yazilanAlanlar(), beklenen);
  // One data record per product, each destroyed; one pack, destroyed last.
  EXPECT_EQ(lib.sayi(Islev::CreateData), 3u);
  EXPECT_EQ(lib.sayi(Islev::DestroyData), 3u);
  EXPECT_EQ(lib.sayi(Islev::Push), 3u);
  EXPECT_EQ(lib.sayi(Islev::DestroyPack), 1u);
}

// Pack building over a list that spans several chunks, with a product larger than a
// chunk among them: every product once, in order, with its own values.
TEST_F(Islemler, ParcaliListedenPaket) {
  std::vector<model::Urun> urunler;
  for (int i = 0; i < 12; ++i) {
    model::Urun u = urun(std::to_string(i));
    // Each name is filled with its own letter, 'a' for product 0 up to 'l' for product 11, so a
    // value taken from a neighbour or a wrong chunk shows up. Product 7 alone is twice the size of
    // a chunk.
    u.Ad = std::string(i == 7 ? model::UrunListesi::kParcaBoyu * 2 : 20 * 1024, static_cast<char>('a' + i));
    u.RafOmruGun = i;
    urunler.push_back(std::move(u));
  }
  const model::UrunListesi liste(urunler);
  // Without several chunks the checks below would pass without crossing a chunk boundary, so the
  // test stops here if the sizes no longer produce them.
  ASSERT_GT(liste.parcaSayisi(), 3u);

  auto r = client->UrunGonder(sureli(2s), "127.0.0.1", 4001, liste);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Basarili);
  EXPECT_EQ(r->IslenenKayitSayisi, 12);
  Alanlar plular, adlar, raflar;
  for (const auto& [no, deger] : lib.yazilanAlanlar()) {
    if (no == 2) plular.push_back({no, deger});
    if (no == 16) adlar.push_back({no, deger});
    if (no == 33) raflar.push_back({no, deger});
  }
  Alanlar beklenenPlu, beklenenAd, beklenenRaf;
  for (int i = 0; i < 12; ++i) {
    beklenenPlu.push_back({2, std::to_string(i)});
    beklenenAd.push_back({16, urunler[static_cast<std::size_t>(i)].Ad});
    // Product 0 has a shelf life of 0, for which item 33 is not written, so 11 entries are
    // expected from 12 products.
    if (i > 0) beklenenRaf.push_back({33, std::to_string(i)});
  }
  EXPECT_EQ(plular, beklenenPlu);
  // Compared through EXPECT_TRUE, a mismatch does not print names of 20 KiB and more, as EXPECT_EQ
  // would.
  EXPECT_TRUE(adlar == beklenenAd);
  EXPECT_EQ(raflar, beklenenRaf);
  EXPECT_EQ(lib.sayi(Islev::Push), 12u);
}

TEST_F(Islemler, PaketDosyasiUtf8OlarakYazilirVeMutlakYolGider) {
  model::Urun u = urun("1");
  u.Ad = "Şeker";
  std::string icerik, yol;
  // With no completion the operation waits until its 300 ms run out, which keeps the file on disk
  // long enough to be read.
  lib.tamamlanma = {Zaman::Hic};
  // Look at the file while the task is under way: after the operation it is gone.
  auto islem = std::async(std::launch::async, [&] { return client->UrunGonder(sureli(300ms), "127.0.0.1", 1, {u}); });
  while (lib.gorevDosyalari().empty()) std::this_thread::sleep_for(1ms);
  // A path is recorded at CreateTask, which comes after the pack was saved, so the content read
  // here is finished.
  yol = lib.gorevDosyalari().front();
  icerik = oku(yol);
  // Running out of time is an error, not a result with Basarili false.
  EXPECT_FALSE(islem.get());
  EXPECT_TRUE(std::filesystem::path(std::u8string(yol.begin(), yol.end())).is_absolute()) << yol;
  EXPECT_NE(yol.find("VARNIK_ERP_PAKET_"), std::string::npos);
  ASSERT_GE(icerik.size(), 5u);
  // The fake SaveFile writes only the item lines, so the byte order mark and the empty first line
  // are the client's own addition.
  EXPECT_EQ(icerik.substr(0, 5), "\xEF\xBB\xBF\r\n");
  EXPECT_NE(icerik.find("16=Şeker"), std::string::npos) << icerik;
}

TEST_F(Islemler, PaketHatalari) {
  struct Durum {
    const char* ad;
    std::function<void(SahteKutuphane&)> hazirla;
    std::vector<model::Urun> urunler;
    std::string mesaj;
  };
  model::Urun nulAd = urun("55");
  // The explicit length keeps the NUL inside the name; built from the literal alone, the string
  // would end after "a" and be valid.
  nulAd.Ad = std::string("a\0b", 3);
  // A 0 in hatalar makes the call fail with last-error number 0, and with no sonHataMetni either
  // the message falls back to "bilinmeyen hata". Failures tied to one product name its PLU, as in
  // "9: alan 16 yazılamadı", while those of the pack or the library do not.
  const Durum durumlar[] = {
      {"yukleme", [](auto& l) { l.yukleme = hataDon("SDLSYNC.dll bulunamadı (x); exe ile aynı klasörde olmalı"); },
       {urun("1")}, "SDLSYNC.dll bulunamadı (x); exe ile aynı klasörde olmalı"},
      {"paket", [](auto& l) { l.hatalar[Islev::CreatePack] = 0; }, {urun("1")}, "paket oluşturulamadı: bilinmeyen hata"},
      {"kayit", [](auto& l) { l.hatalar[Islev::CreateData] = 0; }, {urun("1")}, "ürün kaydı oluşturulamadı: bilinmeyen hata"},
      {"bos plu", [](auto&) {}, {urun("1"), urun("  ")}, "PluNo boş olamaz"},
      {"nul", [](auto&) {}, {nulAd}, "55: invalid argument"},
      {"alan metinli", [](auto& l) { l.reddedilenAlan = 16; l.sonHataMetni = ansi("ad çok uzun"); }, {urun("9")},
       "9: alan 16 yazılamadı: ad çok uzun"},
      {"alan metinsiz", [](auto& l) { l.reddedilenAlan = 16; }, {urun("9")}, "9: alan 16 yazılamadı: bilinmeyen hata"},
      {"push", [](auto& l) { l.hatalar[Islev::Push] = 0; l.sonHataMetni = "dolu"; }, {urun("4")}, "4 pakete eklenemedi: dolu"},
      {"kaydet", [](auto& l) { l.hatalar[Islev::SaveFile] = 0; }, {urun("4")},
       "paket dosyası kaydedilemedi: bilinmeyen hata"},
  };
  for (const auto& d : durumlar) {
    // Each case has its own library and client, so scripts and call counts do not carry over from
    // the case before.
    SahteKutuphane l;
    auto c = Client::NewClient(l, 200ms);
    d.hazirla(l);
    auto r = c->UrunGonder(sureli(1s), "127.0.0.1", 1, d.urunler);
    ASSERT_TRUE(r) << d.ad;
    EXPECT_FALSE(r->Basarili) << d.ad;
    EXPECT_EQ(r->HataMesaji, d.mesaj) << d.ad;
    EXPECT_EQ(r->IslenenKayitSayisi, 0);
    // A pack that could not be built must never reach the scale, so no task is made for it.
    EXPECT_EQ(l.sayi(Islev::CreateTask), 0u) << d.ad;
    // Every handle that was made is destroyed again.
    auto yapilan = [&](Islev i) { return l.hatalar.contains(i) ? 0 : l.sayi(i); };
    // The fake records a call before it applies the scripted failure, so sayi() counts failed
    // calls too. In "kayit", CreateData was called once but made nothing, and yapilan turns that
    // into 0 to match 0 destroys.
    EXPECT_EQ(yapilan(Islev::CreateData), l.sayi(Islev::DestroyData)) << d.ad;
    EXPECT_EQ(yapilan(Islev::CreatePack), l.sayi(Islev::DestroyPack)) << d.ad;
    // The pack must outlive its data records, so its destruction is the last call of all.
    if (yapilan(Islev::CreatePack) != 0) { EXPECT_EQ(l.cagrilar().back().islev, Islev::DestroyPack) << d.ad; }
    // A save that failed leaves no file behind: the one given to SaveFile is gone.
    for (const auto& k : l.cagrilar()) {
      if (k.islev == Islev::SaveFile) { EXPECT_FALSE(var(k.metinler.at(0))) << d.ad; }
    }
  }
}

TEST_F(Islemler, GonderimHatasiBirSatirLoglanir) {
  const std::string logYolu = (std::filesystem::temp_directory_path() / "varnik_islemler_test.log").string();
  // A log left by an earlier run would upset the line count at the end.
  std::filesystem::remove(logYolu);
  ASSERT_TRUE(logDosyayaYonlendir(logYolu));
  // The completion arrives but reports task error 3 with system error 10061. A failure reported
  // this way comes back as a result with Basarili false and no records counted.
  lib.tamamlanma = {Zaman::Sonra, 5ms, 3, 10061};
  auto r = client->UrunGonder(sureli(1s), "127.0.0.1", 4001, {urun("1")});
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Basarili);
  EXPECT_EQ(r->HataMesaji, "TE_DATA_SEND (sistem hata kodu: 10061)");
  EXPECT_EQ(r->IslenenKayitSayisi, 0);
  const std::string log = oku(logYolu);
  // The search starts at the space before "varnik", leaving whatever precedes it on the line
  // unchecked.
  EXPECT_NE(log.find(" varnik gönderim başarısız 127.0.0.1:4001: TE_DATA_SEND (sistem hata kodu: 10061)\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST_F(Islemler, BilgiSonuclari) {
  struct Durum {
    // Unset means the scale writes nothing at all, "" means it writes an empty file; both must
    // read as no answer. In the last row the summary drops the first two tab-separated fields and
    // the line end, giving "TERAZI | 2.1".
    std::optional<std::string> dosya;
    bool basarili;
    std::string mesaj, ozet;
  } durumlar[] = {
      {std::nullopt, false, "Terazi yanıt vermedi.", ""},
      {"", false, "Terazi yanıt vermedi.", ""},
      {"INF\t0\tTERAZI\t2.1\r\n", true, "", "TERAZI | 2.1"},
  };
  for (const auto& d : durumlar) {
    lib.tamamlanma = {Zaman::Sonra, 5ms, 0, 0, d.dosya};
    if (d.dosya && d.dosya->empty()) lib.tamamlanma.bilgiDosyasi = std::string();
    auto r = client->BilgiAl(sureli(1s), "127.0.0.1", 4001);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Basarili, d.basarili);
    EXPECT_EQ(r->HataMesaji, d.mesaj);
    EXPECT_EQ(r->Ozet, d.ozet);
    // The raw text is kept exactly as the scale wrote it, tabs and "\r\n" included.
    if (d.basarili) { EXPECT_EQ(r->HamMetin, *d.dosya); }
  }
  // The task was given a path at which no file existed yet.
  for (const auto& k : lib.cagrilar()) {
    if (k.islev == Islev::CreateTask) { EXPECT_EQ(k.argumanlar[0], uplINF); }
  }
}

TEST_F(Islemler, SilmeBosVarOlanDosyaVerir) {
  std::optional<std::uintmax_t> boyut;
  lib.tamamlanma = {Zaman::Hic};
  auto islem = std::async(std::launch::async, [&] { return client->TumunuSil(sureli(200ms), "127.0.0.1", 1); });
  while (lib.gorevDosyalari().empty()) std::this_thread::sleep_for(1ms);
  // The size has to be taken while the task is pending, since the file is removed when the
  // operation ends. A missing file would give no value, which is not equal to 0, so the check
  // below proves the file exists and is empty.
  boyut = dosyaBoyutu(lib.gorevDosyalari().front());
  EXPECT_FALSE(islem.get());
  EXPECT_EQ(boyut, 0u);
  EXPECT_NE(lib.gorevDosyalari().front().find("VARNIK_ERP_CLR_"), std::string::npos);

  // The script is changed only after the first operation has returned, because Connect reads it on
  // that operation's thread.
  lib.tamamlanma = {Zaman::Sonra, 5ms};
  auto r = client->TumunuSil(sureli(1s), "127.0.0.1", 1);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Basarili);
  EXPECT_EQ(r->IslenenKayitSayisi, 0);
}

TEST_F(Islemler, YuklemeHatasiBilgiVeSilmedeHata) {
  lib.yukleme = hataDon("SDLSYNC.dll bulunamadı (x); exe ile aynı klasörde olmalı");
  // These two pass a load failure on as an error.
  EXPECT_FALSE(client->BilgiAl(sureli(1s), "127.0.0.1", 1));
  EXPECT_FALSE(client->TumunuSil(sureli(1s), "127.0.0.1", 1));
  auto g = client->UrunGonder(sureli(1s), "127.0.0.1", 1, {urun("1")});
  ASSERT_TRUE(g);  // a send reports it as a failed record instead
  EXPECT_FALSE(g->Basarili);
}

TEST_F(Islemler, IslemlerSiraylaCalisir) {
  lib.tamamlanma = {Zaman::Sonra, 150ms};
  // Once Connect has been seen, the first operation is surely under way, so the second cannot
  // overtake it.
  auto birinci = std::async(std::launch::async, [&] { return client->TumunuSil(sureli(2s), "127.0.0.1", 1); });
  while (lib.sayi(Islev::Connect) == 0) std::this_thread::sleep_for(1ms);
  auto ikinci = std::async(std::launch::async, [&] { return client->BilgiAl(sureli(2s), "127.0.0.1", 2); });
  ASSERT_TRUE(birinci.get().value().Basarili);
  static_cast<void>(ikinci.get());  // only when it ran is under test, not what it read
  std::vector<Baglam::Saat::time_point> gorevler;
  for (const auto& k : lib.cagrilar()) {
    if (k.islev == Islev::CreateTask) gorevler.push_back(k.an);
  }
  ASSERT_EQ(gorevler.size(), 2u);
  // The first task completes 150 ms after its Connect, and the second may be created only after
  // that. Run side by side, the two would be almost no time apart; the 10 ms of slack allows for
  // clock granularity.
  EXPECT_GE(gorevler[1] - gorevler[0], 140ms);
}

}  // namespace
}  // namespace varnik::sdl

namespace varnik::sdl {
namespace {

// A file the system does not let go yet (the library still holds it, as on Windows) is
// remembered and removed later: at a late completion, before the next operation, at Close.
struct KilitliDosya : ::testing::Test {
  // Removal can run on the library's completion thread while the test unlocks, hence the mutex. It
  // and the flag are declared before lib and client, so they are still there for as long as those
  // two can call the remover.
  std::mutex mu;
  bool kilitli = true;  // every removal is refused while set
  SahteKutuphane lib;
  std::shared_ptr<Client> client = Client::NewClient(lib, 50ms, [this](const std::string& yol) -> Durum {
    {
      std::lock_guard k(mu);
      // Only a file that exists is refused. A path with nothing at it goes on to dosyaKaldir,
      // which reports success, so it is not remembered as left over.
      if (kilitli && var(yol)) return hataDon(Hata::sistem(32, "dosya başka bir işlem tarafından kullanılıyor"));
    }
    return dosyaKaldir(yol);
  });

  void kilidiAc() {
    std::lock_guard k(mu);
    kilitli = false;
  }
  // Needs at least one task to have been created; the list must not be empty.
  std::string sonDosya() { return lib.gorevDosyalari().back(); }
};

TEST_F(KilitliDosya, GecTamamlanmadaSilinir) {
  // The completion comes 900 ms after Connect: past the context's 50 ms and the client's own 50
  // ms, with 800 ms left for the checks made while the file is still locked.
  lib.tamamlanma = {Zaman::Sonra, 50ms + 50ms + 800ms};
  auto e = client->TumunuSil(sureli(50ms), "127.0.0.1", 4001);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context deadline exceeded");
  const std::string yol = sonDosya();
  EXPECT_TRUE(var(yol));  // the answer and the first try are as before
  EXPECT_EQ(client->tablolar().kalanDosyalar, 1u);
  // The lock must be lifted before the completion arrives, or that removal would be refused as
  // well.
  kilidiAc();
  // Joining the delivery threads guarantees that the callback has returned before the file is
  // looked for.
  lib.bitir();  // the late completion
  EXPECT_FALSE(var(yol));
  EXPECT_EQ(client->tablolar().kalanDosyalar, 0u);
}

TEST_F(KilitliDosya, SonrakiIslemdenOnceSilinir) {
  lib.tamamlanma = {Zaman::Sonra, 5ms};
  // The operation still succeeds when its file cannot be removed; the file is only noted for
  // later.
  ASSERT_TRUE(client->TumunuSil(sureli(5s), "127.0.0.1", 4001));
  const std::string ilk = sonDosya();
  EXPECT_TRUE(var(ilk));
  ASSERT_TRUE(client->BilgiAl(sureli(5s), "127.0.0.1", 4001));  // refused again: still locked
  EXPECT_EQ(client->tablolar().kalanDosyalar, 1u);  // the information task's path never held a file
  kilidiAc();
  // This removes the old file first and, now that nothing is locked, its own file at the end, so
  // none is left over.
  ASSERT_TRUE(client->TumunuSil(sureli(5s), "127.0.0.1", 4001));
  EXPECT_FALSE(var(ilk));
  EXPECT_FALSE(var(sonDosya()));
  EXPECT_EQ(client->tablolar().kalanDosyalar, 0u);
}

TEST_F(KilitliDosya, CloseIleSilinir) {
  lib.tamamlanma = {Zaman::Sonra, 5ms};
  ASSERT_TRUE(client->UrunGonder(sureli(5s), "127.0.0.1", 4001, {urun("1")}));
  const std::string yol = sonDosya();
  EXPECT_TRUE(var(yol));
  kilidiAc();
  // No other operation follows, so Close is what has to retry the removal.
  client->Close();
  EXPECT_FALSE(var(yol));
  EXPECT_EQ(client->tablolar().kalanDosyalar, 0u);
}

TEST(DosyaKaldir, SaltOkunurVeOlmayanDosya) {
  auto yol = geciciDosyaOlustur("VARNIK_ERP_CLR_");
  ASSERT_TRUE(yol);
  const auto p = std::filesystem::path(std::u8string(yol->begin(), yol->end()));
  // On Windows a file marked read-only cannot be deleted until that mark is cleared, so removal
  // has to deal with it.
  std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                      std::filesystem::perms::others_read);
  EXPECT_TRUE(dosyaKaldir(*yol));
  EXPECT_FALSE(var(*yol));
  EXPECT_TRUE(dosyaKaldir(*yol));  // gone already: nothing left to do
}

TEST(EskiGeciciDosyalar, YalnizKendiAdlarimizdanEskilerSilinir) {
  namespace fs = std::filesystem;
  // The random suffix gives each run its own folder, so the exact count below is not disturbed by
  // files of other runs.
  const fs::path klasor = fs::temp_directory_path() / ("varnik-eski-" + std::to_string(std::random_device{}()));
  fs::create_directories(klasor);
  // Two hours is clearly past the one-hour limit given below, so timing cannot tip a case over.
  const auto eski = fs::file_time_type::clock::now() - std::chrono::hours(2);
  struct Durum {
    const char* ad;
    bool eskiMi;
    bool silinir;
  };
  // A name must have a known kind, then digits only, then ".txt". INF_ has no digits, 12a ends in
  // a letter, X is not a known kind and .log is the wrong ending. CLR_77 has a valid name but is
  // too new, which leaves three to delete.
  const Durum durumlar[] = {
      {"VARNIK_ERP_PAKET_123.txt", true, true},   {"VARNIK_ERP_INF_9.txt", true, true},
      {"VARNIK_ERP_CLR_4294967295.txt", true, true}, {"VARNIK_ERP_CLR_77.txt", false, false},
      {"VARNIK_ERP_INF_.txt", true, false},       {"VARNIK_ERP_INF_12a.txt", true, false},
      {"VARNIK_ERP_X_1.txt", true, false},        {"VARNIK_ERP_PAKET_1.log", true, false},
      {"baska.txt", true, false},
  };
  for (const auto& d : durumlar) {
    // The temporary stream is closed at the end of this statement, so the old write time set next
    // is not overwritten by a late flush.
    std::ofstream(klasor / d.ad) << "x";
    if (d.eskiMi) fs::last_write_time(klasor / d.ad, eski);
  }
  // A read-only one goes too.
  fs::permissions(klasor / "VARNIK_ERP_INF_9.txt", fs::perms::owner_read);
  const auto u8 = klasor.u8string();
  EXPECT_EQ(eskiGeciciDosyalariSil(std::string(u8.begin(), u8.end()), std::chrono::hours(1)), 3u);
  for (const auto& d : durumlar) {
    EXPECT_EQ(fs::exists(klasor / d.ad), !d.silinir) << d.ad;
  }
  fs::remove_all(klasor);
}

}  // namespace
}  // namespace varnik::sdl
