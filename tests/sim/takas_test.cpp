// Whole exchanges between the loaded library and a terazi-sim on 127.0.0.1: products
// reach the scale as sent, information comes back byte for byte, and the scale's own
// failures, silence and hang-ups end the task as they should.

#include <gtest/gtest.h>

#include <thread>

#include "tests/sim/terazi_sureci.hpp"
#include "tests/sim/yardimci.hpp"

namespace varnik::sim::test {
namespace {

using namespace std::chrono_literals;

// The bridge's part in a send, done by hand: the saved ANSI text becomes UTF-8 behind a
// byte-order mark and an empty line. Only the Turkish letters the tests use are mapped;
// any other byte stays as it is.
std::string koprununYaptigi(const std::string& ansi) {
  std::string utf8 = "\xEF\xBB\xBF\r\n";
  for (char c : ansi) {
    std::size_t i = kAnsiTurkce.find(c);
    if (i == std::string_view::npos) {
      utf8 += c;
      continue;
    }
    // Each letter of kUtf8Turkce takes two bytes.
    utf8 += kUtf8Turkce.substr(2 * i, 2);
  }
  return utf8;
}

std::vector<std::string> satirlar(const std::string& dosya) {
  std::vector<std::string> v;
  std::string icerik = dosyaOku(dosya);
  for (std::size_t bas = 0; bas < icerik.size();) {
    std::size_t son = icerik.find('\n', bas);
    v.push_back(icerik.substr(bas, son - bas));
    bas = son == std::string::npos ? icerik.size() : son + 1;
  }
  return v;
}

class Takas : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (auto neden = teraziSimYoksaNeden()) {
#if defined(_WIN32)
      GTEST_SKIP() << *neden;
#else
      FAIL() << *neden;
#endif
    }
  }

  // A simulator with these options and a --kayit file of its own.
  TeraziSureci& terazi(std::vector<std::string> argumanlar = {}) {
    kayit_ = yol("terazi_" + std::to_string(teraziler_.size()) + ".jsonl");
    argumanlar.insert(argumanlar.end(), {"--kayit", simIcinYol(kayit_)});
    auto t = TeraziSureci::baslat(std::move(argumanlar));
    if (!t) {
      ADD_FAILURE() << t.error();
      throw std::runtime_error(t.error());
    }
    teraziler_.push_back(std::move(*t));
    return *teraziler_.back();
  }
  const std::string& kayitDosyasi() const { return kayit_; }

  // Builds the pack through the library, saves it and hands back the file the bridge
  // would pass to the send task.
  std::string paketDosyasi(const std::vector<std::vector<std::pair<std::int32_t, std::string>>>& urunler) {
    Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
    for (const auto& urun : urunler) {
      Kelime v = k().Create_MDSData(kVeriTuruPLU);
      for (const auto& [no, deger] : urun) EXPECT_NE(k().MDSData_SetItem(v, static_cast<Kelime>(no), adres(deger)), 0u);
      EXPECT_NE(k().MDSDataPack_Push(paket, v), 0u);
      k().Destroy_MDSData(v);
    }
    const std::string kaydedilen = yol("kaydedilen.txt");
    dosyaYaz(kaydedilen, "");
    EXPECT_NE(k().MDSDataPack_SaveFile(paket, adres(kaydedilen)), 0u);
    k().Destroy_MDSDataPack(paket);
    const std::string gonderilen = yol("gonderilen.txt");
    dosyaYaz(gonderilen, koprununYaptigi(dosyaOku(kaydedilen)));
    return gonderilen;
  }

  // Waits until the scale has logged `adet` tasks (it logs before it answers, or
  // instead of answering).
  bool kayitBekle(std::size_t adet) {
    for (int i = 0; i < 400; ++i) {
      if (satirlar(kayit_).size() >= adet) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<TeraziSureci>> teraziler_;
  std::string kayit_;
};

TEST_F(Takas, UrunlerTeraziyeOlduguGibiUlasir) {
  TeraziSureci& t = terazi();
  Kelime a = calisanAjan();
  std::string dosya = paketDosyasi({
      {{2, "100"}, {4, "100"}, {16, std::string(kAnsiTurkce).append(" \"q\" \\\t\r\nson")}, {6, "12.50"}},
      {{2, "101"}, {3, "\xFF"}, {16, ""}, {-1, "="}},
  });
  const std::uint32_t no = baglan(a, kGorevUrunGonder, dosya, "127.0.0.1", t.port());
  GorevKaydi r = tamamlanma(no);
  EXPECT_EQ(r.TaskError, 0);
  EXPECT_EQ(r.SysErrorCode, 0);
  EXPECT_EQ(r.DataCounted, 2u);
  EXPECT_EQ(r.DataCur, 2u);
  // The scale logged the task before it answered: the line is there already.
  EXPECT_EQ(satirlar(kayitDosyasi()),
            (std::vector<std::string>{
                R"({"gorev":2,"urunler":[{"2":"100","4":"100","16":")" + std::string(kUtf8Turkce) +
                R"( \"q\" \\\t\r\nson","6":"12.50"},{"2":"101","3":"\ufffd","16":"","-1":"="}]})"}));
}

TEST_F(Takas, BilgiDosyayaBaytBaytYazilir) {
  const std::vector<std::pair<const char*, std::string>> durumlar = {
      {"ANSI, CR LF", "INF\t0\t" + std::string(kAnsiTurkce) + "\t3\r\nikinci satır\r\n"},
      {"UTF-8, BOM", "\xEF\xBB\xBFINF\t0\t" + std::string(kUtf8Turkce) + "\n"},
      {"NUL ve tek CR", std::string("a\0b\rc", 5)},
  };
  Kelime a = calisanAjan();
  for (const auto& [ad, icerik] : durumlar) {
    const std::string bilgi = yol("bilgi_kaynak.txt");
    dosyaYaz(bilgi, icerik);
    TeraziSureci& t = terazi({"--bilgi", simIcinYol(bilgi)});
    const std::string hedef = yol("bilgi.txt");
    dosyaYaz(hedef, "önceki, üzerine yazılmalı ve kısaltılmalı");
    GorevKaydi r = tamamlanma(baglan(a, kGorevBilgiAl, hedef, "127.0.0.1", t.port()));
    EXPECT_EQ(r.TaskError, 0) << ad;
    EXPECT_EQ(dosyaOku(hedef), icerik) << ad;
    EXPECT_EQ(satirlar(kayitDosyasi()), std::vector<std::string>{R"({"gorev":61})"}) << ad;
  }
}

TEST_F(Takas, BosBilgiDosyaBirakmaz) {
  const std::string bilgi = yol("bos.txt");
  dosyaYaz(bilgi, "");
  TeraziSureci& t = terazi({"--bilgi", simIcinYol(bilgi)});
  Kelime a = calisanAjan();
  const std::string hedef = yol("bilgi.txt");
  GorevKaydi r = tamamlanma(baglan(a, kGorevBilgiAl, hedef, "127.0.0.1", t.port()));
  EXPECT_EQ(r.TaskError, 0);
  EXPECT_EQ(r.SysErrorCode, 0);
  EXPECT_FALSE(std::filesystem::exists(hedef));
}

TEST_F(Takas, VarsayilanBilgiUrunSayisiniSoyler) {
  TeraziSureci& t = terazi();
  Kelime a = calisanAjan();
  const std::string hedef = yol("bilgi.txt");
  auto bilgi = [&] {
    std::filesystem::remove(hedef);
    EXPECT_EQ(tamamlanma(baglan(a, kGorevBilgiAl, hedef, "127.0.0.1", t.port())).TaskError, 0);
    return dosyaOku(hedef);
  };
  EXPECT_EQ(bilgi(), "INF\t0\tTERAZI-SIM\t1.0\t0\r\n");
  // Products are kept by PLU number: sending one again replaces it.
  std::string paket = paketDosyasi({{{2, "1"}}, {{2, "2"}}, {{2, "1"}, {16, "yeni"}}});
  EXPECT_EQ(tamamlanma(baglan(a, kGorevUrunGonder, paket, "127.0.0.1", t.port())).TaskError, 0);
  EXPECT_EQ(bilgi(), "INF\t0\tTERAZI-SIM\t1.0\t2\r\n");
  const std::string bos = yol("sil.txt");
  dosyaYaz(bos, "");
  EXPECT_EQ(tamamlanma(baglan(a, kGorevTumunuSil, bos, "127.0.0.1", t.port())).TaskError, 0);
  EXPECT_EQ(bilgi(), "INF\t0\tTERAZI-SIM\t1.0\t0\r\n");
  std::vector<std::string> gorevler = satirlar(kayitDosyasi());
  ASSERT_EQ(gorevler.size(), 5u);
  EXPECT_EQ(gorevler[0], R"({"gorev":61})");
  EXPECT_EQ(gorevler[1].rfind(R"({"gorev":2,"urunler":[)", 0), 0u) << gorevler[1];
  EXPECT_EQ(gorevler[3], R"({"gorev":92})");
}

TEST_F(Takas, TeraziHatasiAynenGelir) {
  struct Durum {
    std::string hata;
    std::int32_t gorevHatasi;
    std::int32_t sistemHatasi;
  };
  Kelime a = calisanAjan();
  std::string paket = paketDosyasi({{{2, "1"}}});
  for (const Durum& d : {Durum{"4:17", 4, 17}, Durum{"0:-5", 0, -5}, Durum{"9:0", 9, 0}}) {
    TeraziSureci& t = terazi({"--hata", d.hata});
    GorevKaydi r = tamamlanma(baglan(a, kGorevUrunGonder, paket, "127.0.0.1", t.port()));
    EXPECT_EQ(r.TaskError, d.gorevHatasi) << d.hata;
    EXPECT_EQ(r.SysErrorCode, d.sistemHatasi) << d.hata;
    EXPECT_EQ(r.DataCur, 0u) << d.hata;
    const std::string hedef = yol("bilgi.txt");
    tamamlanma(baglan(a, kGorevBilgiAl, hedef, "127.0.0.1", t.port()));
    EXPECT_FALSE(std::filesystem::exists(hedef)) << d.hata << ": a failed query writes no file";
  }
}

TEST_F(Takas, KapatanTerazi) {
  TeraziSureci& t = terazi({"--kapat"});
  Kelime a = calisanAjan();
  GorevKaydi r = tamamlanma(baglan(a, kGorevBilgiAl, yol("bilgi.txt"), "127.0.0.1", t.port()));
  EXPECT_EQ(r.TaskError, kVeriGonderilemedi);
  EXPECT_NE(r.SysErrorCode, 0);
  EXPECT_TRUE(satirlar(kayitDosyasi()).empty()) << "the scale hung up before reading anything";
}

TEST_F(Takas, GecikmeliTeraziYineYanitlar) {
  TeraziSureci& t = terazi({"--gecikme-ms", "150"});
  Kelime a = calisanAjan();
  const std::string bos = yol("sil.txt");
  dosyaYaz(bos, "");
  EXPECT_EQ(tamamlanma(baglan(a, kGorevTumunuSil, bos, "127.0.0.1", t.port())).TaskError, 0);
}

// A silent scale: the exchange waits for an answer until Disconnect, Stop or the
// library's own timeout ends it.
TEST_F(Takas, SessizTeraziyiBitirenler) {
  enum class Bitiren { Disconnect, Stop, ZamanAsimi };
  for (Bitiren b : {Bitiren::Disconnect, Bitiren::Stop, Bitiren::ZamanAsimi}) {
    TeraziSureci& t = terazi({"--sessiz"});
    Kelime a = calisanAjan();
    if (b == Bitiren::ZamanAsimi) ayar({"SDLSYNC_SIM_ZAMAN_ASIMI_MS=300"});
    const std::string hedef = yol("bilgi.txt");
    const std::uint32_t no = baglan(a, kGorevBilgiAl, hedef, "127.0.0.1", t.port());
    ayar({});
    if (b != Bitiren::ZamanAsimi) {
      ASSERT_TRUE(kayitBekle(1)) << "the scale never got the task";
      EXPECT_TRUE(Bildirimler::hepsi().simdiki(no).empty()) << "the scale has not answered";
      if (b == Bitiren::Disconnect) {
        EXPECT_NE(k().SDL_Agent_Disconnect(a, no, 1), 0u);
      } else {
        k().SDL_Agent_Stop(a);
      }
    }
    GorevKaydi r = tamamlanma(no);
    EXPECT_EQ(r.TaskError, kVeriGonderilemedi);
    EXPECT_EQ(r.SysErrorCode, b == Bitiren::ZamanAsimi ? zamanAsimiKodu() : iptalKodu());
    EXPECT_FALSE(std::filesystem::exists(hedef));
    EXPECT_NE(k().SDL_Agent_Wait(a, 20000), 0u);
  }
}

}  // namespace
}  // namespace varnik::sim::test
