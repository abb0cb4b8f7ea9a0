/*
 * Checks how an information file becomes text and a one-line summary. The summary rules are tested
 * on strings alone; the fixture then writes raw bytes to a fresh folder and reads them back
 * through okuBilgiDosyasi, comparing ham, the decoded text, and ozet, the summary made from it.
 * Bytes that are not UTF-8 depend on the process's code page, so those expectations are chosen by
 * the page the run was started under.
 */
#include <gtest/gtest.h>

#include "internal/sdl/bilgi_dosyasi.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/text.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/sdl/kod_sayfasi_beklentisi.hpp"

namespace varnik::sdl::test {
namespace {

using S = std::string;
const S kBulunamadi = "(yanıt alındı ama okunur alan bulunamadı)";

// In the first row INF, 0 and the empty field drop out, the others lose their outer spaces but
// keep the double one inside, and " | " joins them. A line with no field left passes the turn to
// the next; when no line has one, the fixed sentence is the answer.
TEST(OzetCikar, IlkBilgiVerenSatirinAlanlari) {
  struct Durum {
    S metin, ozet;
  } durumlar[] = {
      {"INF\t0\t\t  Terazi  Bir  \t42\r\nsonra\n", "Terazi  Bir | 42"},
      {"INF\t0\t \r\nX\tY\n", "X | Y"},                                  // nothing to say: next line
      {"a\tb\tc\td\te\tf\tg\n", "a | b | c | d | e | f"},                // six at most
      {"INF\ta\t0\tb\tc\td\te\tf\tg", "a | b | c | d | e | f"},          // skipped ones do not count
      {"00\t0.0\tinf\tInf\t INF \t 0 ", "00 | 0.0 | inf | Inf"},         // only the exact words, trimmed
      {"\u00A0ş\u3000\tx\u2028", "ş | x"},                               // Unicode white space
      {"a\rb\tc\r\n", "a\rb | c"},                                       // a lone CR is no line end
      {"x\r\r\ny", "x"},
      {"\n\n  \t \nson", "son"},
      {"", kBulunamadi},
      {"\r\n\n \t\n", kBulunamadi},
      {"INF\t0\r\n0\t\tINF\r\n", kBulunamadi},
  };
  for (const auto& d : durumlar) EXPECT_EQ(ozetCikar(d.metin), d.ozet) << d.metin;
}

class BilgiDosyasi : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so one test can read several contents in turn.
  Sonuclu<BilgiMetni> oku(const S& icerik) {
    const S yol = klasor_.yol("bilgi.txt");
    GeciciKlasor::yaz(yol, icerik);
    return okuBilgiDosyasi(yol);
  }
  GeciciKlasor klasor_;
  const KodSayfasi sayfa_ = beklenenKodSayfasi();
};

TEST_F(BilgiDosyasi, Utf8BomluVeBomsuzAyniMetin) {
  const S metin = "INF\tŞube İzmir\t0\t12\r\nikinci\tsatır\r\n";
  for (const S& icerik : {"\xEF\xBB\xBF" + metin, metin}) {
    const auto b = oku(icerik);
    ASSERT_TRUE(b) << b.error().metin();
    EXPECT_EQ(b->ham, metin);  // CR LF kept
    EXPECT_EQ(b->ozet, "Şube İzmir | 12");
  }
}

// The same text saved in the page: the letters come back as UTF-8.
TEST_F(BilgiDosyasi, AnsiDosyaUtf8eCevrilir) {
  if (sayfa_ == KodSayfasi::utf8 || sayfa_ == KodSayfasi::ascii) GTEST_SKIP() << "no 8-bit page here";
  // ş, İ, ğ and ı exist in 1254 but not in 1252, so the other page gets letters it can hold.
  const S metin = sayfa_ == KodSayfasi::cp1254 ? "Şeker\tİğne ı\r\n" : "Çöp\tÜrün\r\n";
  const auto ansi = utf8ToACP(metin);
  ASSERT_TRUE(ansi);
  // The converted text ends in one extra byte that is not part of metin; it must stay out of the
  // file or ham would not match.
  const auto b = oku(ansi->substr(0, ansi->size() - 1));
  ASSERT_TRUE(b) << b.error().metin();
  EXPECT_EQ(b->ham, metin);
}

TEST_F(BilgiDosyasi, BomVeKodlamaKenarDurumlari) {
  struct Durum {
    const char* ne;
    S icerik;
    // For ş\xFE the bytes after the mark are C5 9F FE. The UTF-8 page keeps ş and replaces only
    // FE, ASCII replaces all three, and the 8-bit pages turn each byte into a letter, FE being ş
    // in 1254 and þ in 1252.
    Sayfaya<S> ham;
  } durumlar[] = {
      {"only the mark", "\xEF\xBB\xBF", {"", "", "", ""}},
      {"two bytes of a mark are no mark", "\xEF\xBB",
       {"\uFFFD\uFFFD", "\uFFFD\uFFFD", "ï»", "ï»"}},
      {"one bad byte sends the whole rest through the page", "\xEF\xBB\xBFş\xFE",
       {"ş\uFFFD", "\uFFFD\uFFFD\uFFFD", "ÅŸş", "ÅŸþ"}},
      {"pure ASCII is taken as it is", "A\tB\r\n", {"A\tB\r\n", "A\tB\r\n", "A\tB\r\n", "A\tB\r\n"}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ne);
    const auto b = oku(d.icerik);
    ASSERT_TRUE(b) << b.error().metin();
    EXPECT_EQ(b->ham, d.ham(sayfa_));
    EXPECT_EQ(b->ozet, ozetCikar(b->ham));
  }
  const auto bos = oku("\xEF\xBB\xBF");
  ASSERT_TRUE(bos);
  EXPECT_EQ(bos->ozet, kBulunamadi);
}

TEST_F(BilgiDosyasi, OkunamayanDosyaPlatformHatasi) {
  const S yol = klasor_.yol("olmayan.txt");
  const auto b = okuBilgiDosyasi(yol);
  ASSERT_FALSE(b);
  ASSERT_TRUE(b.error().sistemKodu());
  // 2 means a missing file both as ENOENT and as ERROR_FILE_NOT_FOUND, so one number serves either
  // platform.
  EXPECT_EQ(*b.error().sistemKodu(), 2u);
  EXPECT_EQ(hataMetni(b.error()), hataMetni(2u));
  EXPECT_NE(b.error().metin().find(yol), S::npos) << b.error().metin();
  EXPECT_NE(b.error().metin().find(hataMetni(2u)), S::npos) << b.error().metin();
}

}  // namespace
}  // namespace varnik::sdl::test
