// The service's file log: VARNIK_GUNLUK_MB's values, and the set of files it rotates
// through: nothing lost while it rotates, the newest lines in the file named, at most the
// earlier files it keeps, and a file already there kept whole as the first to move up.
// A program of its own: it sends the process-wide log to a file for good.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "internal/ortak/gunluk_ayari.hpp"
#include "internal/ortak/log.hpp"

namespace varnik {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

TEST(GunlukAyari, DegerlerVeUyari) {
  struct Vaka {
    const char* deger;
    std::size_t mb;
    bool uyari;
  };
  const std::vector<Vaka> vakalar = {
      {nullptr, 10, false}, {"", 10, false},     {"1", 1, false},      {"1024", 1024, false}, {"64", 64, false},
      {"0", 10, true},      {"1025", 10, true},  {"-5", 10, true},     {"abc", 10, true},     {"10MB", 10, true},
      {" 5", 10, true},     {"5 ", 10, true},    {"+5", 10, true},     {"99999999999999999999999", 10, true},
  };
  for (const auto& v : vakalar) {
    std::string uyari;
    const GunlukDongusu d = gunlukDongusuOku(v.deger, uyari);
    const std::string ad = v.deger ? v.deger : "<yok>";
    EXPECT_EQ(d.boyut, v.mb * kMiB) << ad;
    EXPECT_EQ(d.eskiDosyaSayisi, 5u) << ad;
    if (v.uyari) {
      EXPECT_EQ(uyari, "VARNIK_GUNLUK_MB \"" + ad + "\" geçersiz (1 ile 1024 arası MiB), 10 MiB kullanılıyor");
    } else {
      EXPECT_EQ(uyari, "") << ad;
    }
  }
}

std::string oku(const std::filesystem::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> satirlar(const std::string& metin) {
  std::vector<std::string> s;
  std::istringstream akis(metin);
  for (std::string satir; std::getline(akis, satir);) s.push_back(satir);
  return s;
}

TEST(GunlukDongusu, DosyalarKaymadanSirayla) {
  const auto klasor =
      std::filesystem::temp_directory_path() / ("varnik-gunluk-test-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(klasor);
  const auto ana = klasor / "varnik_servis.log";
  const auto eski = [&](int n) { return klasor / ("varnik_servis." + std::to_string(n) + ".log"); };

  // A log of a version that never rotated, already beyond the size.
  constexpr std::size_t kBoyut = 8 * 1024;
  std::string onceki;
  for (int i = 0; onceki.size() <= kBoyut + 100; ++i) onceki += "eski satır " + std::to_string(i) + "\r\n";
  { std::ofstream(ana, std::ios::binary) << onceki; }

  const std::u8string yol = ana.u8string();
  ASSERT_TRUE(logDosyayaYonlendir(std::string(yol.begin(), yol.end()), GunlukDongusu{kBoyut, 3}));

  // The first lines roll the old file up whole, then over twice more.
  constexpr int kIlk = 400;  // 49 bytes each: between two and three files' worth
  for (int i = 0; i < kIlk; ++i) loglaf("deneme satırı {:06}", i);
  EXPECT_TRUE(oku(eski(3)) == onceki) << "the old file is not varnik_servis.3.log as it was";
  EXPECT_FALSE(std::filesystem::exists(eski(4)));

  const auto yeniler = [&] {  // the numbered lines, oldest file first
    std::vector<int> n;
    for (int f = 3; f >= 0; --f) {
      const auto dosya = f == 0 ? ana : eski(f);
      if (!std::filesystem::exists(dosya)) continue;
      EXPECT_LE(std::filesystem::file_size(dosya), std::max(kBoyut, onceki.size())) << dosya;
      for (const auto& s : satirlar(oku(dosya))) {
        if (s.starts_with("eski satır")) continue;
        const auto yer = s.find(" varnik deneme satırı ");
        EXPECT_EQ(yer, 19u) << s;
        if (yer == 19u) n.push_back(std::stoi(s.substr(yer + std::string(" varnik deneme satırı ").size())));
      }
    }
    return n;
  };
  std::vector<int> n = yeniler();
  ASSERT_EQ(n.size(), static_cast<std::size_t>(kIlk));
  for (int i = 0; i < kIlk; ++i) EXPECT_EQ(n[i], i);

  // Many more: only three earlier files stay, and what they hold runs on without a gap to
  // the newest line, in the file named.
  constexpr int kToplam = 3000;
  for (int i = kIlk; i < kToplam; ++i) loglaf("deneme satırı {:06}", i);
  EXPECT_FALSE(std::filesystem::exists(eski(4)));
  for (int f = 1; f <= 3; ++f) EXPECT_TRUE(std::filesystem::exists(eski(f))) << f;
  EXPECT_EQ(oku(eski(3)).find("eski satır"), std::string::npos);
  n = yeniler();
  ASSERT_FALSE(n.empty());
  EXPECT_EQ(n.back(), kToplam - 1);
  EXPECT_GT(n.front(), 0);
  for (std::size_t i = 1; i < n.size(); ++i) EXPECT_EQ(n[i], n[i - 1] + 1) << i;
  const auto son = satirlar(oku(ana));
  ASSERT_FALSE(son.empty());
  EXPECT_NE(son.back().find("deneme satırı 002999"), std::string::npos);

  std::error_code yok;  // Windows keeps the open log file; a stray temp folder is harmless
  std::filesystem::remove_all(klasor, yok);
}

}  // namespace
}  // namespace varnik
