#include "internal/sdl/dll.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/geri_cagirma.hpp"

namespace varnik::sdl {
namespace {

struct KayitliCagri {
  int sayi = 0;
  Kelime k[5] = {};
  bool firlat = false;
} kayit;

}  // namespace

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime a4, Kelime a5) {
  ++kayit.sayi;
  kayit.k[0] = connID;
  kayit.k[1] = state;
  kayit.k[2] = pTask;
  kayit.k[3] = a4;
  kayit.k[4] = a5;
  if (kayit.firlat) throw std::runtime_error("yönlendirme bozuldu");
  return 77;
}

namespace {

TEST(TaskHataAdi, TablodakilerVeDigerleri) {
  struct Durum {
    std::int32_t kod;
    const char* ad;
  } durumlar[] = {
      {0, "TS_OK"},
      {1, "TE_FILE_NOT_FOUND"},
      {2, "TE_UNSUPPORTED_OPERATION"},
      {3, "TE_DATA_SEND"},
      {4, "TE_BAD_DATA"},
      {5, "TE_DATA_TOO_LONG"},
      {6, "TE_EMPTY_DATA"},
      {7, "TE_7"},
      {-1, "TE_-1"},
      {-2, "TE_-2"},
      {INT_MAX, "TE_2147483647"},
      {INT_MIN, "TE_-2147483648"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(taskHataAdi(d.kod), d.ad) << d.kod;
}

TEST(Veya, BosIkenIkincisi) {
  EXPECT_EQ(veya("", "bilinmeyen hata"), "bilinmeyen hata");
  EXPECT_EQ(veya("Erişim engellendi.", "bilinmeyen hata"), "Erişim engellendi.");
  EXPECT_EQ(veya(" ", "bilinmeyen hata"), " ");  // only empty counts, not blank
}

TEST(HataMetni, YalnizSifirOlmayanSistemNumarasiMetinVerir) {
  EXPECT_EQ(hataMetni(0u), "");
  EXPECT_EQ(hataMetni(Hata("invalid argument")), "");
  EXPECT_EQ(hataMetni(Hata::sar("sarılı", Hata::sistem(2, "x"))), "");  // only the error itself counts
  EXPECT_EQ(hataMetni(Hata::sistem(0, "x")), "");
  EXPECT_EQ(hataMetni(Hata::sistem(2, "x")), hataMetni(2u));
}

TEST(HataMetni, DosyaBulunamadiSistemMetniSatirSonuOlmadan) {
  const std::string m = hataMetni(2u);
#ifdef _WIN32
  // The system's own words; what matters is that they came from the message table.
  EXPECT_FALSE(m.starts_with("winapi error #")) << m;
  EXPECT_NE(m.find("not found"), std::string::npos) << m;
#else
  EXPECT_EQ(m, "No such file or directory");
#endif
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m.back(), '\n');
  EXPECT_NE(m.back(), '\r');
}

#ifdef _WIN32
TEST(HataMetni, MetniOlmayanNumara) {
  EXPECT_EQ(hataMetni(0x2000FFFFu), "winapi error #536936447");
}
#endif

// The library calls the entry with its own convention; nothing of onTask's answer or
// of its failures may reach the library.
TEST(GeriCagirma, BesKelimeOnTaskaUlasirVeSifirDoner) {
  const auto giris = detay::geriCagirmaGirisi();
  kayit = {};
  EXPECT_EQ(giris(11, 6, 0x1000, 4, 5), 0u);
  ASSERT_EQ(kayit.sayi, 1);
  const Kelime beklenen[5] = {11, 6, 0x1000, 4, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kayit.k[i], beklenen[i]) << i;

  kayit.firlat = true;
  EXPECT_EQ(giris(12, 6, 0, 0, 0), 0u);
  EXPECT_EQ(kayit.sayi, 2);
}

TEST(SistemKutuphanesi, BaglanmadanCagriYapilmaz) {
  // Nothing in this program calls Load: the exports are not bound.
  const Cagri c = sistemKutuphanesi().cagir(Islev::CreateAgent, {});
  EXPECT_EQ(c.sonuc, 0u);
  EXPECT_NE(c.sonHata, 0u);
  EXPECT_EQ(sistemKutuphanesi().geriCagirma(), 0u);
}

}  // namespace
}  // namespace varnik::sdl
