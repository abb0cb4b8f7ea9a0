// The temporary-file layer's failures: the operation, the path and the system's own text
// (the message table's on Windows, UTF-8), whatever the ANSI code page; never the C++
// library's text. And what it does when it can.

#include "internal/sdl/gecici_dosya.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/ortak/metin.hpp"
#include "internal/ortak/sistem.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/sdl/test_destek.hpp"

namespace varnik::sdl {
namespace {

#ifdef _WIN32
constexpr char kAyirici = '\\';
#else
constexpr char kAyirici = '/';
#endif

TEST(GeciciDosya, KlasorKullanilamazsaDosyaAdiVeSistemMetni) {
  const test::GeciciKlasor k;
  const std::string dosya = k.yol("geçici-ş.txt");  // a plain file where the folder should be
  test::GeciciKlasor::yaz(dosya, "klasör değil");
  struct Vaka {
    const char* ad;
    std::string klasor;
  } vakalar[] = {
      {"klasör yerine dosya", dosya},
      {"olmayan klasör", k.yol("yok-ğ")},
  };
  for (const Vaka& v : vakalar) {
    SCOPED_TRACE(v.ad);
    const test::GeciciKlasorAyari ayar(v.klasor);
    auto yol = geciciDosyaOlustur("VARNIK_T_");
    ASSERT_FALSE(yol) << *yol;
    const Hata& h = yol.error();
    const std::string& m = h.metin();
    EXPECT_TRUE(gecerliUtf8(m)) << m;
    EXPECT_EQ(m.rfind("open ", 0), 0u) << m;
    // The folder's last name, then the new file's.
    const std::string son = v.klasor.substr(v.klasor.rfind('/') + 1);
    EXPECT_NE(m.find(son + kAyirici + "VARNIK_T_"), std::string::npos) << m;
    // The number travels on the error, and its text is the system layer's for it.
    ASSERT_TRUE(h.sistemKodu()) << m;
    EXPECT_NE(*h.sistemKodu(), 0u);
    const std::string sistemin = sistemMesaji(*h.sistemKodu());
    ASSERT_GE(m.size(), sistemin.size() + 7);
    EXPECT_EQ(m.substr(m.size() - sistemin.size() - 6), ".txt: " + sistemin) << m;
  }
}

TEST(GeciciDosya, OlusturBoyutMutlakYolSil) {
  const test::GeciciKlasor k;
  const std::string klasor = k.yol("Türkçe klasör");
  std::filesystem::create_directories(test::GeciciKlasor::fsYolu(klasor));
  const test::GeciciKlasorAyari ayar(klasor);

  auto yol = geciciDosyaOlustur("VARNIK_T_");
  ASSERT_TRUE(yol) << yol.error().metin();
  EXPECT_NE(yol->find("Türkçe klasör" + std::string(1, kAyirici) + "VARNIK_T_"), std::string::npos) << *yol;
  EXPECT_EQ(yol->substr(yol->size() - 4), ".txt");
  EXPECT_EQ(dosyaBoyutu(*yol), std::optional<std::uintmax_t>(0));

  test::GeciciKlasor::yaz(*yol, "abc");
  EXPECT_EQ(dosyaBoyutu(*yol), std::optional<std::uintmax_t>(3));
  // A folder has no size here: the library wrote no file.
  EXPECT_EQ(dosyaBoyutu(klasor), std::nullopt);

  auto mutlak = mutlakYol(klasor + "/./alt/../" + yol->substr(yol->find("VARNIK_T_")));
  ASSERT_TRUE(mutlak) << mutlak.error().metin();
  EXPECT_EQ(dosyaBoyutu(*mutlak), std::optional<std::uintmax_t>(3)) << *mutlak;
  EXPECT_EQ(mutlak->find("/./"), std::string::npos) << *mutlak;
  EXPECT_EQ(mutlak->find(".."), std::string::npos) << *mutlak;

  dosyaSil(*yol);
  EXPECT_EQ(dosyaBoyutu(*yol), std::nullopt);
  dosyaSil(*yol);  // again: ignored
}

}  // namespace
}  // namespace varnik::sdl
