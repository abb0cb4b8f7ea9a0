// The agent's lifecycle and the routing of completions to waiting requests, against a
// scripted library.

#include <gtest/gtest.h>

#include <future>

#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "tests/client/sahte_kutuphane.hpp"

namespace varnik::sdl {
namespace {

using namespace std::chrono_literals;
using test::SahteKutuphane;
using test::Tamamlanma;
using Zaman = Tamamlanma::Zaman;

constexpr auto kLutuf = 300ms;

Baglam sureli(std::chrono::milliseconds sure) { return Baglam::sureli(Baglam(), sure); }

struct Yonlendirme : ::testing::Test {
  SahteKutuphane lib;
  std::shared_ptr<Client> client = Client::NewClient(lib, kLutuf);

  // Runs a clear task (any operation is one bekle) and returns what bekle returned.
  Sonuclu<model::Sonuc> calistir(const Baglam& ctx) { return client->TumunuSil(ctx, "127.0.0.1", 4001); }
};

TEST_F(Yonlendirme, CalisanAjandaEnsureTekCagri) {
  lib.calisiyor = true;
  ASSERT_TRUE(client->Start());
  ASSERT_TRUE(client->Start());
  // First Start made the agent; the second only asks whether it runs.
  const auto c = lib.cagrilar();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].islev, Islev::CreateAgent);
  EXPECT_EQ(c[1].islev, Islev::HasStarted);
  EXPECT_EQ(c[2].islev, Islev::HasStarted);
}

TEST_F(Yonlendirme, DurmusAjanAyniTutamaklaYenidenBaslatilir) {
  ASSERT_TRUE(client->Start());
  lib.calisiyor = false;
  ASSERT_TRUE(client->Start());
  EXPECT_EQ(lib.sayi(Islev::CreateAgent), 1u);
  EXPECT_EQ(lib.sayi(Islev::Start), 2u);
  const auto c = lib.cagrilar();
  // Start gets the agent, the address of an empty text and 1.
  for (const auto& k : c) {
    if (k.islev != Islev::Start) continue;
    EXPECT_EQ(k.argumanlar[0], 0xA6E7u);
    EXPECT_NE(k.argumanlar[1], 0u);
    EXPECT_EQ(k.metinler, std::vector<std::string>{""});
    EXPECT_EQ(k.argumanlar[2], 1u);
  }
}

TEST_F(Yonlendirme, AjanOlusturulamazsaSonrakiEnsureYenidenDener) {
  lib.hatalar[Islev::CreateAgent] = 0;
  auto e = client->Start();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "iletişim servisi oluşturulamadı: bilinmeyen hata");
  lib.hatalar.clear();
  EXPECT_TRUE(client->Start());
  EXPECT_EQ(lib.sayi(Islev::CreateAgent), 2u);
}

TEST_F(Yonlendirme, BaslatmaHatasiTutamagiKorur) {
  lib.hatalar[Islev::Start] = 5;
  auto e = client->Start();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "iletişim servisi başlatılamadı: " + hataMetni(5));
  lib.hatalar.clear();
  lib.tamamlanma = {Zaman::Erken};
  EXPECT_TRUE(calistir(sureli(2s)).value().Basarili);
  EXPECT_EQ(lib.sayi(Islev::CreateAgent), 1u);
  EXPECT_EQ(lib.sayi(Islev::Start), 2u);
}

TEST_F(Yonlendirme, YuklemeHatasiKutuphaneyeDokunmaz) {
  lib.yukleme = hataDon("SDLSYNC.dll bulunamadı (x); exe ile aynı klasörde olmalı");
  auto e = calistir(sureli(1s));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "SDLSYNC.dll bulunamadı (x); exe ile aynı klasörde olmalı");
  EXPECT_TRUE(lib.cagrilar().empty());
}

TEST_F(Yonlendirme, CloseSirasiVeTekrari) {
  client->Close();  // no agent: no call
  EXPECT_TRUE(lib.cagrilar().empty());
  ASSERT_TRUE(client->Start());
  const auto once = lib.cagrilar().size();
  client->Close();
  client->Close();
  const auto c = lib.cagrilar();
  ASSERT_EQ(c.size(), once + 3);
  EXPECT_EQ(c[once].islev, Islev::Stop);
  EXPECT_EQ(c[once + 1].islev, Islev::Wait);
  EXPECT_EQ(c[once + 1].argumanlar.at(1), 3000u);
  EXPECT_EQ(c[once + 2].islev, Islev::DestroyAgent);
  // The client stays usable: the next operation makes a new agent.
  lib.tamamlanma = {Zaman::Erken};
  EXPECT_TRUE(calistir(sureli(2s)).value().Basarili);
  EXPECT_EQ(lib.sayi(Islev::CreateAgent), 2u);
}

TEST_F(Yonlendirme, CloseCalisanIslemiBekler) {
  lib.tamamlanma = {Zaman::Sonra, 300ms};
  auto islem = std::async(std::launch::async, [&] { return calistir(sureli(5s)); });
  while (lib.sayi(Islev::Connect) == 0) std::this_thread::sleep_for(1ms);
  client->Close();
  ASSERT_TRUE(islem.get().value().Basarili);
  // Stop came only after the task's completion had been returned.
  const auto c = lib.cagrilar();
  auto it = std::find_if(c.begin(), c.end(), [](auto& k) { return k.islev == Islev::Stop; });
  ASSERT_NE(it, c.end());
  EXPECT_GE(it->an - c.front().an, 250ms);
}

TEST_F(Yonlendirme, BitmisBaglamHicCagriYapmaz) {
  std::stop_source s;
  s.request_stop();
  auto e = calistir(Baglam(s.get_token(), Baglam::Saat::time_point::max()));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context canceled");
  EXPECT_EQ(lib.sayi(Islev::CreateAgent), 0u);
  EXPECT_EQ(lib.sayi(Islev::CreateTask), 0u);
}

TEST_F(Yonlendirme, KayitOncesiGelenTamamlanmaEarlydenAlinir) {
  lib.tamamlanma = {Zaman::Erken};
  EXPECT_TRUE(calistir(sureli(2s)).value().Basarili);
  const auto t = client->tablolar();
  EXPECT_EQ(t.early + t.waiters + t.abandoned, 0u);
}

TEST_F(Yonlendirme, BeklerkenGelenTamamlanma) {
  lib.tamamlanma = {Zaman::Sonra, 50ms, 3, 0};
  auto s = calistir(sureli(2s)).value();
  EXPECT_FALSE(s.Basarili);
  EXPECT_EQ(s.HataMesaji, "TE_DATA_SEND (sistem hata kodu: 0)");
  EXPECT_EQ(lib.sayi(Islev::Disconnect), 0u);
  const auto t = client->tablolar();
  EXPECT_EQ(t.early + t.waiters + t.abandoned, 0u);
}

TEST_F(Yonlendirme, BaglantiVeGorevHatalari) {
  lib.hatalar[Islev::Connect] = 0;
  auto s = calistir(sureli(1s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->HataMesaji, "Bağlantı kurulamadı");
  lib.hatalar[Islev::Connect] = 2;
  EXPECT_EQ(calistir(sureli(1s)).value().HataMesaji, "Bağlantı kurulamadı: " + hataMetni(2));
  lib.hatalar = {{Islev::CreateTask, 0}};
  auto e = calistir(sureli(1s));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "görev oluşturulamadı: bilinmeyen hata");
}

TEST_F(Yonlendirme, GorevArgumanlari) {
  lib.tamamlanma = {Zaman::Erken};
  ASSERT_TRUE(client->TumunuSil(sureli(1s), "127.0.0.1", 70001));
  const auto c = lib.cagrilar();
  auto it = std::find_if(c.begin(), c.end(), [](auto& k) { return k.islev == Islev::CreateTask; });
  ASSERT_NE(it, c.end());
  const auto& a = it->argumanlar;
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[0], clrPLU);
  EXPECT_EQ(it->metinler.at(1), "127.0.0.1");
  EXPECT_EQ(a[3], 4465u);  // the low 16 bits
  EXPECT_EQ(a[4], 0u);
  EXPECT_EQ(a[5], lib.geriCagirma());
  EXPECT_EQ(a[6], 1u);
}

TEST_F(Yonlendirme, SureDolupLutuftaGelenTamamlanmaAtilir) {
  lib.tamamlanma = {Zaman::Sonra, 200ms};
  const auto bas = Baglam::Saat::now();
  auto e = calistir(sureli(100ms));
  const auto gecen = Baglam::Saat::now() - bas;
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context deadline exceeded");
  EXPECT_EQ(lib.sayi(Islev::Disconnect), 1u);
  EXPECT_LT(gecen, 100ms + kLutuf);  // returned when the completion came, before the grace ended
  const auto t = client->tablolar();
  EXPECT_EQ(t.early + t.waiters + t.abandoned, 0u);
}

TEST_F(Yonlendirme, TerkEdilenKimlikSonrakiTamamlanmayiYutar) {
  lib.tamamlanma = {Zaman::Hic};
  auto e = calistir(sureli(50ms));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context deadline exceeded");
  auto t = client->tablolar();
  EXPECT_TRUE(t.abandonedIcerir(1));
  EXPECT_EQ(t.waiters, 0u);

  // The library hands out id 1 again: while the mark stands its completion is dropped.
  lib.sonrakiKimlik = 1;
  lib.tamamlanma = {Zaman::Sonra, 10ms};
  e = calistir(sureli(150ms));
  ASSERT_FALSE(e);
  t = client->tablolar();
  EXPECT_TRUE(t.abandonedIcerir(1));  // the second wait was abandoned in turn

  lib.tamamla(1, 0, 0, 0ms);  // a late completion clears the mark
  lib.bitir();
  EXPECT_EQ(client->tablolar().abandoned, 0u);
}

// The library may still read a task's texts after it was abandoned; under ASan a read of
// released strings fails the test.
TEST_F(Yonlendirme, TerkEdilenGorevinMetinleriGecTamamlanmayaKadarYasar) {
  Tamamlanma t(Zaman::Sonra, 50ms + kLutuf + 1500ms);
  t.metinleriGecOku = true;
  lib.tamamlanma = t;
  auto e = calistir(sureli(50ms));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context deadline exceeded");
  EXPECT_TRUE(client->tablolar().abandonedIcerir(1));
  EXPECT_EQ(client->tablolar().saklananMetinler, 1u);
  EXPECT_TRUE(lib.gecOkunanMetinler().empty());  // the grace ended before the library read them

  lib.bitir();
  const auto okunan = lib.gecOkunanMetinler();
  ASSERT_EQ(okunan.size(), 1u);
  ASSERT_EQ(lib.gorevDosyalari().size(), 1u);
  EXPECT_EQ(okunan[0].first, lib.gorevDosyalari()[0]);
  EXPECT_EQ(okunan[0].second, "127.0.0.1");
  // The late completion releases them.
  const auto son = client->tablolar();
  EXPECT_EQ(son.abandoned, 0u);
  EXPECT_EQ(son.saklananMetinler, 0u);
}

TEST(TerkEdilenMetinler, EnCokSonAltmisDortGorevinkiSaklanir) {
  SahteKutuphane lib;
  auto client = Client::NewClient(lib, 1ms);
  lib.tamamlanma = {Zaman::Hic};
  const std::size_t n = TerkEdilenMetinler::kEnCok + 3;
  // A deadline short enough to be quick, long enough to be reached while waiting; a call
  // that a loaded machine let expire before its task is simply made again.
  for (std::size_t i = 0; i < 3 * n && lib.sayi(Islev::Connect) < n; ++i) {
    ASSERT_FALSE(client->TumunuSil(sureli(30ms), "127.0.0.1", 4001));
  }
  auto t = client->tablolar();
  EXPECT_EQ(t.abandoned, n);  // the marks themselves are not bounded
  EXPECT_EQ(t.saklananMetinler, TerkEdilenMetinler::kEnCok);
  // A late completion of a task whose strings were already released changes only the mark.
  lib.tamamla(1, 0, 0, 0ms);
  lib.bitir();
  t = client->tablolar();
  EXPECT_EQ(t.abandoned, n - 1);
  EXPECT_EQ(t.saklananMetinler, TerkEdilenMetinler::kEnCok);
  // One whose strings are kept releases them.
  lib.tamamla(static_cast<std::uint32_t>(n), 0, 0, 0ms);
  lib.bitir();
  t = client->tablolar();
  EXPECT_EQ(t.abandoned, n - 2);
  EXPECT_EQ(t.saklananMetinler, TerkEdilenMetinler::kEnCok - 1);
}

TEST_F(Yonlendirme, SahipsizTamamlanmaSonrakiAyniKimlikteKullanilir) {
  lib.tamamla(7, 4, 0, 0ms);
  lib.bitir();
  EXPECT_EQ(client->tablolar().early, 1u);
  lib.sonrakiKimlik = 7;
  lib.tamamlanma = {Zaman::Hic};
  auto s = calistir(sureli(1s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->HataMesaji, "TE_BAD_DATA (sistem hata kodu: 0)");
  EXPECT_EQ(client->tablolar().early, 0u);
}

TEST_F(Yonlendirme, BaskaDurumVeBosKayitYokSayilir) {
  lib.tamamla(3, 0, 0, 0ms, 5);
  lib.tamamla(4, 0, 0, 0ms, tsStopped, true);
  lib.bitir();
  const auto t = client->tablolar();
  EXPECT_EQ(t.early + t.waiters + t.abandoned, 0u);
}

TEST_F(Yonlendirme, IptalEdilenIstek) {
  lib.tamamlanma = {Zaman::Hic};
  std::stop_source s;
  std::jthread iptal([&] {
    std::this_thread::sleep_for(50ms);
    s.request_stop();
  });
  auto e = calistir(Baglam::sureli(Baglam(s.get_token(), Baglam::Saat::time_point::max()), 60s));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().metin(), "context canceled");
}

TEST_F(Yonlendirme, YeniIstemciTamamlanmalariDevralir) {
  auto yeni = Client::NewClient(lib, kLutuf);
  lib.tamamla(9, 0, 0, 0ms);
  lib.bitir();
  EXPECT_EQ(client->tablolar().early, 0u);
  EXPECT_EQ(yeni->tablolar().early, 1u);
  // With no client left, a completion is simply dropped.
  yeni.reset();
  client.reset();
  lib.tamamla(10, 0, 0, 0ms);
  lib.bitir();
}

TEST(SonucOku, KayittakiKodlar) {
  struct Durum {
    std::int32_t te, se;
    bool basarili;
    std::string hata;
  } durumlar[] = {
      {0, 0, true, ""},
      {3, 0, false, "TE_DATA_SEND (sistem hata kodu: 0)"},
      {0, 5, false, "TS_OK (sistem hata kodu: 5)"},
      {9, -3, false, "TE_9 (sistem hata kodu: -3)"},
      {-2, 10061, false, "TE_-2 (sistem hata kodu: 10061)"},
  };
  for (const auto& d : durumlar) {
    rawTask r{};
    r.TaskError = d.te;
    r.SysErrorCode = d.se;
    const taskSonuc s = sonucOku(reinterpret_cast<Kelime>(&r));
    EXPECT_EQ(s.basarili, d.basarili) << d.te;
    EXPECT_EQ(s.hata, d.hata);
  }
}

}  // namespace
}  // namespace varnik::sdl
