#include "internal/sdl/text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "internal/sdl/geri_cagirma.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/sdl/kod_sayfasi_beklentisi.hpp"
#include "tests/sdl/test_destek.hpp"

namespace varnik::sdl {
// The binding in the same library wants the client's callback; no test here reaches it.
std::uint32_t onTask(Kelime, Kelime, Kelime, Kelime, Kelime) { return 0; }
}  // namespace varnik::sdl

namespace varnik::sdl::test {
namespace {

namespace fs = std::filesystem;

using S = std::string;
const KodSayfasi kSayfa = beklenenKodSayfasi();

struct AnsiDurumu {
  S utf8;
  Sayfaya<S> ansi;  // without the final NUL
};

// Texts the code page may or may not hold, and bytes that are no UTF-8 at all.
const AnsiDurumu kAnsiDurumlari[] = {
    {"AB", {"AB", "AB", "AB", "AB"}},
    {"", {"", "", "", ""}},
    {"şğıİŞĞ", {"şğıİŞĞ", "??????", "\xFE\xF0\xFD\xDD\xDE\xD0", ""}},  // 1252: see below
    {"üöçÜÖÇ", {"üöçÜÖÇ", "??????", "\xFC\xF6\xE7\xDC\xD6\xC7", "\xFC\xF6\xE7\xDC\xD6\xC7"}},
    {"5 €", {"5 €", "5 ?", "5 \x80", "5 \x80"}},
    {"中", {"中", "?", "?", "?"}},
    {"a\xFF" "b", {"a\xEF\xBF\xBD" "b", "a?b", "a?b", "a?b"}},
    {"\xED\xA0\x80", {"\xEF\xBF\xBD", "?", "?", "?"}},
};

TEST(Utf8ToACP, KodSayfasinaGoreBaytlarVeSondaNul) {
  for (const auto& d : kAnsiDurumlari) {
    if (kSayfa == KodSayfasi::cp1252 && d.utf8 == "şğıİŞĞ") continue;
    const auto r = utf8ToACP(d.utf8);
    ASSERT_TRUE(r) << d.utf8 << ": " << r.error().metin();
    EXPECT_EQ(*r, d.ansi(kSayfa) + S(1, '\0')) << d.utf8;
  }
}

// A page without the Turkish letters gives a near letter or its default character,
// one byte each, and no error.
TEST(Utf8ToACP, SayfadaOlmayanHarflerHatasizTekBayt) {
  if (kSayfa != KodSayfasi::cp1252 && kSayfa != KodSayfasi::ascii) GTEST_SKIP() << "the page holds them";
  const std::pair<S, char> harfler[] = {{"ş", 's'}, {"ğ", 'g'}, {"ı", 'i'}, {"İ", 'I'}, {"Ş", 'S'}, {"Ğ", 'G'}};
  for (const auto& [harf, yakin] : harfler) {
    const auto r = utf8ToACP("x" + harf);
    ASSERT_TRUE(r) << harf << ": " << r.error().metin();
    ASSERT_EQ(r->size(), 3u) << harf;
    EXPECT_EQ((*r)[0], 'x');
    EXPECT_TRUE((*r)[1] == '?' || (kSayfa == KodSayfasi::cp1252 && (*r)[1] == yakin))
        << harf << " -> " << int(static_cast<unsigned char>((*r)[1]));
    EXPECT_EQ((*r)[2], '\0');
  }
}

TEST(Utf8ToACP, NulIcerenMetinReddedilir) {
  for (const S& s : {S("A\0B", 3), S(1, '\0'), S("son\0", 4)}) {
    const auto r = utf8ToACP(s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().metin(), "invalid argument");
    const auto c = ansiCString(s);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().metin(), "invalid argument");
  }
}

TEST(AnsiCString, BosMetinTekNulBaytinGecerliAdresi) {
  const auto c = ansiCString("");
  ASSERT_TRUE(c);
  ASSERT_NE(c->adres(), 0u);
  EXPECT_EQ(*reinterpret_cast<const char*>(c->adres()), '\0');
  EXPECT_EQ(AnsiCString().adres(), 0u);  // what a failed conversion leaves
}

TEST(AnsiCString, AdresTasinincaDegismez) {
  auto c = ansiCString("127.0.0.1");
  ASSERT_TRUE(c);
  const Kelime adres = c->adres();
  const AnsiCString tasinan = std::move(*c);
  EXPECT_EQ(tasinan.adres(), adres);
  EXPECT_STREQ(reinterpret_cast<const char*>(adres), "127.0.0.1");
}

struct GeriDurumu {
  S ansi;
  Sayfaya<S> utf8;
};

const GeriDurumu kGeriDurumlari[] = {
    {S("A\0B", 3), {S("A\0B", 3), S("A\0B", 3), S("A\0B", 3), S("A\0B", 3)}},  // NUL stays U+0000
    {"\xFE\xF0\xFD\xDD", {"\uFFFD\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD\uFFFD", "şğıİ", "þðýÝ"}},
    {"\x80", {"\uFFFD", "\uFFFD", "€", "€"}},
    {"şx", {"şx", "\uFFFD\uFFFDx", "ÅŸx", "ÅŸx"}},
    {"\xE2\x82", {"\uFFFD\uFFFD", "\uFFFD\uFFFD", "â‚", "â‚"}},  // cut at the end
};

TEST(AcpBytesToString, KodSayfasinaGoreUtf8) {
  const auto bos = acpBytesToString("");
  ASSERT_TRUE(bos);
  EXPECT_EQ(*bos, "");
  for (const auto& d : kGeriDurumlari) {
    const auto r = acpBytesToString(d.ansi);
    ASSERT_TRUE(r) << r.error().metin();
    EXPECT_EQ(*r, d.utf8(kSayfa)) << d.utf8(kSayfa);
  }
}

TEST(AcpBytesToString, TemsilEdilebilenMetinGeriDoner) {
  const Sayfaya<S> metin = {"Şeker İçin ğı €", "PLU 12 ok", "Şeker İçin ğı €", "Çöp Ürün €"};
  const auto ansi = utf8ToACP(metin(kSayfa));
  ASSERT_TRUE(ansi);
  const auto geri = acpBytesToString(std::string_view(*ansi).substr(0, ansi->size() - 1));
  ASSERT_TRUE(geri);
  EXPECT_EQ(*geri, metin(kSayfa));
}

TEST(ReadANSI, SifirVeBosMetin) {
  EXPECT_EQ(readANSI(0), "");
  const char bos[] = "";
  EXPECT_EQ(readANSI(reinterpret_cast<Kelime>(bos)), "");
  const char iki[] = "ab\0cd";
  EXPECT_EQ(readANSI(reinterpret_cast<Kelime>(iki)), "ab");
  const char ansi[] = "\x80";
  EXPECT_EQ(readANSI(reinterpret_cast<Kelime>(ansi)), Sayfaya<S>({"\uFFFD", "\uFFFD", "€", "€"})(kSayfa));
}

// The text ends at the last readable byte: a read past the bound would fault.
TEST(ReadANSI, DortBinDoksanAltiBaytSinirinOtesiOkunmaz) {
  KorumaliSayfa sayfa;
  ASSERT_GE(sayfa.boyut(), 4096u);
  char* metin = sayfa.son() - 4096;
  for (int i = 0; i < 4096; ++i) metin[i] = static_cast<char>('a' + i % 26);
  const std::string okunan = readANSI(reinterpret_cast<Kelime>(metin));
  EXPECT_EQ(okunan, std::string(metin, 4096));

  // One byte shorter, with its NUL as the last readable byte.
  metin[4095] = '\0';
  EXPECT_EQ(readANSI(reinterpret_cast<Kelime>(metin)), std::string(metin, 4095));
}

TEST(ReadANSI, NulsuzUzunMetindenIlkDortBinDoksanAlti) {
  std::string uzun(5000, 'x');
  for (std::size_t i = 0; i < uzun.size(); ++i) uzun[i] = static_cast<char>('A' + i % 23);
  uzun.push_back('\0');
  EXPECT_EQ(readANSI(reinterpret_cast<Kelime>(uzun.data())), uzun.substr(0, 4096));
}

class PaketDosyasi : public ::testing::Test {
 protected:
  std::string yol(const std::string& ad) const { return klasor_.yol(ad); }
  static void yaz(const std::string& yol, const std::string& icerik) { GeciciKlasor::yaz(yol, icerik); }
  static std::string oku(const std::string& yol) { return GeciciKlasor::oku(yol); }
  GeciciKlasor klasor_;
};

TEST_F(PaketDosyasi, AnsiMetinBomVeCrLfIleUtf8Olur) {
  const Sayfaya<S> metin = {"2\tŞeker\r\n", "2\tSeker\r\n", "2\tŞeker\r\n", "2\tÇöp\r\n"};
  const auto ansi = utf8ToACP(metin(kSayfa));
  ASSERT_TRUE(ansi);
  const std::string p = yol("paket-ş.txt");  // a path outside ASCII as well
  yaz(p, ansi->substr(0, ansi->size() - 1));
  ASSERT_TRUE(paketiUtf8eCevir(p));
  EXPECT_EQ(oku(p), "\xEF\xBB\xBF\r\n" + metin(kSayfa));
}

TEST_F(PaketDosyasi, BosDosyaYalnizBasBaytlari) {
  const std::string p = yol("bos.txt");
  yaz(p, "");
  ASSERT_TRUE(paketiUtf8eCevir(p));
  EXPECT_EQ(oku(p), "\xEF\xBB\xBF\r\n");
}

// A pack far larger than the pieces it is converted in, with letters outside ASCII on
// both sides of every piece boundary, lines of every length up to one longer than a
// piece, and a last line without its end: the same as converting it whole.
TEST_F(PaketDosyasi, BuyukPaketParcaParcaAyniSonuc) {
  const Sayfaya<S> harf = {"Ş", "S", "Ş", "Ç"};
  std::string utf8;
  for (std::size_t satir = 0; utf8.size() < 5u * 1024 * 1024; ++satir) {
    utf8 += std::to_string(satir) + "\t";
    for (std::size_t i = 0; i < satir % 97; ++i) utf8 += harf(kSayfa);
    utf8 += "\r\n";
  }
  utf8 += std::string(3u * 1024 * 1024, 'u') + harf(kSayfa) + "\r\n" + harf(kSayfa) + "son";
  const auto ansi = utf8ToACP(utf8);
  ASSERT_TRUE(ansi);
  const std::string p = yol("buyuk.txt");
  yaz(p, ansi->substr(0, ansi->size() - 1));
  ASSERT_TRUE(paketiUtf8eCevir(p));
  const std::string sonuc = oku(p);
  EXPECT_EQ(sonuc.size(), utf8.size() + 5);
  EXPECT_TRUE(sonuc == "\xEF\xBB\xBF\r\n" + utf8);
  // Nothing is left beside it.
  EXPECT_FALSE(fs::exists(GeciciKlasor::fsYolu(p + ".ansi")));
}

TEST_F(PaketDosyasi, OlmayanDosyaPlatformHatasiVeDosyaYapilmaz) {
  const std::string p = yol("yok.txt");
  const auto d = paketiUtf8eCevir(p);
  ASSERT_FALSE(d);
  ASSERT_TRUE(d.error().sistemKodu());
  EXPECT_EQ(*d.error().sistemKodu(), 2u);  // ENOENT and ERROR_FILE_NOT_FOUND alike
  EXPECT_NE(d.error().metin().find(p), std::string::npos) << d.error().metin();
  EXPECT_FALSE(fs::exists(GeciciKlasor::fsYolu(p)));
}

}  // namespace
}  // namespace varnik::sdl::test
