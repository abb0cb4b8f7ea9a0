// The library's inner rules, without loading it: the saved pack text and reading it
// back, the protocol's product body, address parsing and the fault-switch syntax.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "sim/ortak/protokol.hpp"
#include "sim/sdlsync/ayar.hpp"
#include "sim/sdlsync/paket_bicimi.hpp"
#include "sim/sdlsync/takas.hpp"

namespace varnik::sim {
namespace {

// Exercises the pack text, the protocol body and headers, the address parser and the settings by
// direct calls, comparing tables of input with exact results. The records below are shared: the
// pack and protocol tests write them, read them back and expect equal records. They hold the
// awkward cases, such as an empty value, an empty record, a negative item number, the largest
// signed 32-bit one, and values with TAB, CR, LF, a backslash and '='. Reading a pack from text is
// the yardstick for reading it from a file, faults included.
const std::vector<UrunKaydi> kOrnekUrunler = {
    {{2, "100"}, {16, "Tab\there"}, {3, ""}},
    {},
    {{-7, "a\\b\r\nc=d\\t"}, {2147483647, "\xDE\xFD\xF0"}},
};

// The last header field counts the records, and an empty record still takes a line of its own, so
// the blank line belongs to the three.
TEST(PaketBicimi, KaydedilenMetinSatirSatir) {
  // A real TAB becomes a backslash and t, while a backslash already in the value is doubled, so
  // the two cannot be confused on reading. The '=' inside a value is not escaped, so a reader has
  // to split each field at its first '='.
  EXPECT_EQ(paketMetni(kOrnekUrunler),
            "SDLSIM-PAKET\t1\t2\t3\r\n"
            "2=100\t16=Tab\\there\t3=\r\n"
            "\r\n"
            "-7=a\\\\b\\r\\nc=d\\\\t\t2147483647=\xDE\xFD\xF0\r\n");
}

TEST(PaketBicimi, KopruninDonusturdugunuGeriOkur) {
  const std::string metin = paketMetni(kOrnekUrunler);
  struct Durum {
    const char* ad;
    std::string icerik;
  };
  // Each text must give the same records as the untouched one. The last case drops two characters,
  // the final CR LF, because the end of the last line is optional.
  const std::vector<Durum> durumlar = {
      {"olduğu gibi", metin},
      {"BOM ve boş satırla", "\xEF\xBB\xBF\r\n" + metin},
      {"yalnız LF", [&] {
         // Dropping every CR changes line ends only: a CR inside a value is stored as a backslash
         // and r, so the values survive.
         std::string s;
         for (char c : metin) {
           if (c != '\r') s += c;
         }
         return s;
       }()},
      {"son satır sonsuz", metin.substr(0, metin.size() - 2)},
  };
  for (const Durum& d : durumlar) {
    auto r = paketCoz(d.icerik);
    ASSERT_TRUE(r.has_value()) << d.ad;
    EXPECT_EQ(*r, kOrnekUrunler) << d.ad;
  }
}

TEST(PaketBicimi, BozukPaketReddedilir) {
  // A count of 99999999999 does not fit in 32 bits and no records follow it, so it has to be
  // refused whichever of the two is checked first. The last text has a valid record but no header
  // line.
  const std::vector<std::string> bozuklar = {
      "",
      "\r\n\r\n",
      "SDLSIM-PAKET\t1\t3\t0\r\n",          // another kind
      "SDLSIM-PAKET\t2\t2\t0\r\n",          // another version
      "SDLSIM-PAKET\t1\t2\t\r\n",           // no count
      "SDLSIM-PAKET\t1\t2\t2\r\n2=a\r\n",   // fewer records than counted
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\r\n\r\n",  // a blank line would be one more record
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\r\n2=b\r\n",  // more
      "SDLSIM-PAKET\t1\t2\t1\r\n2\r\n",     // no '='
      "SDLSIM-PAKET\t1\t2\t1\r\nx=1\r\n",   // item not a number
      "SDLSIM-PAKET\t1\t2\t1\r\n=1\r\n",
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\\x\r\n",  // unknown escape
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\\\r\n",   // escape cut off
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\t\r\n",   // empty field after a TAB
      "SDLSIM-PAKET\t1\t2\t99999999999\r\n",
      "2=a\r\n",
  };
  for (const std::string& b : bozuklar) {
    auto r = paketCoz(b);
    ASSERT_FALSE(r.has_value()) << testing::PrintToString(b);
    // One error code covers every kind of damage, so a caller cannot tell a bad header from a bad
    // escape by it.
    EXPECT_EQ(r.error(), kBozukVeri);
  }
}

// The reading straight from a file, as the send does it, against the reading of the whole
// text: the same records or the same fault for every text above, and for a pack of many
// pieces of the file's buffer.
std::expected<std::vector<UrunKaydi>, GorevHatasi> dosyadanCoz(const std::string& icerik) {
  // Closing the temporary file also removes it, and the pointer does that on every return path. If
  // tmpfile gives null, fclose is not called.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::tmpfile(), &std::fclose);
  // For the empty text fwrite returns 0, which equals the size, so an empty file goes on to the
  // reader and is not taken for a failed write.
  if (!f || std::fwrite(icerik.data(), 1, icerik.size(), f.get()) != icerik.size()) {
    ADD_FAILURE() << "geçici dosya yazılamadı";
    return std::unexpected(kDosyaYok);
  }
  // A stream that was just written has to be repositioned before it is read; this also puts the
  // reader at the first byte.
  std::rewind(f.get());
  std::vector<UrunKaydi> kayitlar;
  // The callback copies the record it is lent, so the list does not depend on how long the reader
  // keeps it.
  auto sayi = paketiGez(f.get(), [&](const UrunKaydi& k) {
    kayitlar.push_back(k);
    return true;
  });
  // Records collected before the fault are dropped, so a damaged file yields just an error,
  // comparable with what paketCoz returns for the same text.
  if (!sayi) return std::unexpected(sayi.error());
  EXPECT_EQ(*sayi, kayitlar.size());
  return kayitlar;
}

TEST(PaketBicimi, DosyadanOkumaMetindenOkumaylaAyni) {
  const std::string metin = paketMetni(kOrnekUrunler);
  std::vector<UrunKaydi> cok;
  // Names run from 0 to 49 characters, for example 23 for i = 123, so record lengths vary and
  // buffer borders can fall at different places within a record.
  for (int i = 0; i < 20000; ++i) cok.push_back({{2, std::to_string(i)}, {16, std::string(i % 50, 'x')}});
  // The pack with "2=fazla" has 20001 records against a header that says 20000, so its fault shows
  // only after a long run of good records.
  const std::vector<std::string> metinler = {
      metin,
      "\xEF\xBB\xBF\r\n" + metin,
      metin.substr(0, metin.size() - 2),
      paketMetni(cok),
      paketMetni(cok) + "2=fazla\r\n",
      "",
      "\r\n\r\n",
      "SDLSIM-PAKET\t1\t2\t2\r\n2=a\r\n",
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\r\n\r\n",
      "SDLSIM-PAKET\t1\t2\t1\r\n2=a\\x\r\n",
      "2=a\r\n",
  };
  for (const std::string& m : metinler) {
    // Just the first 60 bytes go into the trace, since the big packs would swamp the message.
    SCOPED_TRACE(testing::PrintToString(m.substr(0, 60)));
    const auto beklenen = paketCoz(m);
    const auto r = dosyadanCoz(m);
    ASSERT_EQ(r.has_value(), beklenen.has_value());
    if (r) {
      // Comparing inside EXPECT_TRUE keeps the records themselves out of a failure message.
      EXPECT_TRUE(*r == *beklenen);
    } else {
      EXPECT_EQ(r.error(), beklenen.error());
    }
  }
}

TEST(PaketBicimi, BosPaketBosListe) {
  // A count of 0 is a valid pack with an empty list, unlike an empty text, which is an error.
  auto r = paketCoz("\xEF\xBB\xBF\r\nSDLSIM-PAKET\t1\t2\t0\r\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->empty());
}

TEST(Protokol, UrunGovdesiGidipGelir) {
  auto r = protokol::urunleriOku(protokol::urunleriYaz(kOrnekUrunler));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, kOrnekUrunler);
}

TEST(Protokol, BozukGovdeReddedilir) {
  const std::string iyi = protokol::urunleriYaz(kOrnekUrunler);
  // The lengths 8 and 16 are passed because a string built from the bare literal would stop at the
  // first zero byte. A body that ends right after a huge number must be refused, not read past its
  // end.
  const std::vector<std::pair<const char*, std::string>> bozuklar = {
      {"boş", ""},
      {"kesik", iyi.substr(0, iyi.size() - 1)},
      {"fazlası var", iyi + "x"},
      {"dev kayıt sayısı", std::string("\xFF\xFF\xFF\x7F", 4)},
      {"dev alan sayısı", std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8)},
      {"değer boyu taşar", std::string("\x01\0\0\0\x01\0\0\0\x02\0\0\0\xFF\xFF\xFF\xFF", 16)},
  };
  for (const auto& [ad, govde] : bozuklar) EXPECT_FALSE(protokol::urunleriOku(govde).has_value()) << ad;
}

TEST(Protokol, BasliklarGidipGelir) {
  auto istek = protokol::istekBasligiOku(protokol::istekBasligiYaz({61, 1234}));
  ASSERT_TRUE(istek.has_value());
  EXPECT_EQ(istek->kod, 61u);
  EXPECT_EQ(istek->boy, 1234u);
  // The negative value checks that the sign survives the trip through the header bytes.
  auto yanit = protokol::yanitBasligiOku(protokol::yanitBasligiYaz({4, -17, 9}));
  ASSERT_TRUE(yanit.has_value());
  EXPECT_EQ(yanit->gorevHatasi, 4);
  EXPECT_EQ(yanit->sistemHatasi, -17);
  EXPECT_EQ(yanit->boy, 9u);
  // Each side refuses the other's header and anything of the wrong size.
  EXPECT_FALSE(protokol::istekBasligiOku(protokol::yanitBasligiYaz({0, 0, 0})).has_value());
  EXPECT_FALSE(protokol::yanitBasligiOku(protokol::istekBasligiYaz({2, 0})).has_value());
  EXPECT_FALSE(protokol::yanitBasligiOku("SDLA").has_value());
}

TEST(Adres, NoktaliOndalik) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> durumlar = {
      {"127.0.0.1", 0x7F000001},   {"127.255.255.254", 0x7FFFFFFE},
      {"192.0.2.1", 0xC0000201},   {"0.0.0.0", 0},
      {"001.2.3.4", 0x01020304},   {"256.0.0.1", std::nullopt},
      {"1.2.3", std::nullopt},     {"1.2.3.4.5", std::nullopt},
      {"1..2.3", std::nullopt},    {"1.2.3.4 ", std::nullopt},
      {" 1.2.3.4", std::nullopt},  {"1.2.3.0004", std::nullopt},
      {"localhost", std::nullopt}, {"", std::nullopt},
      {"-1.2.3.4", std::nullopt},  {"1.2.3.", std::nullopt},
  };
  for (const auto& [metin, beklenen] : durumlar) EXPECT_EQ(ipv4Coz(metin), beklenen) << metin;
}

TEST(Ayarlar, DosyaSatirlari) {
  // Comments, blank lines, lines without '=' and lines with an empty key are skipped. A line
  // splits at its first '=', loses its CR but keeps a trailing space, and a repeated key takes the
  // later value, here 2.
  auto t = ayarMetniniCoz(
      "# not\r\n"
      "SDLSYNC_SIM_PUSH_HATA=\r\n"
      "\n"
      "SDLSYNC_SIM_ALAN_HATA=16:a=b \r\n"
      "satir-esitsiz\n"
      "=deger\n"
      "SDLSYNC_SIM_GOREV_HATA=1\n"
      "SDLSYNC_SIM_GOREV_HATA=2");
  EXPECT_EQ(t, (std::map<std::string, std::string, std::less<>>{{"SDLSYNC_SIM_PUSH_HATA", ""},
                                                               {"SDLSYNC_SIM_ALAN_HATA", "16:a=b "},
                                                               {"SDLSYNC_SIM_GOREV_HATA", "2"}}));
}

TEST(Ayarlar, SayisalAnahtarlar) {
  // "-1" is accepted and wraps to 0xFFFFFFFF, while 4294967296, one above the 32-bit maximum,
  // gives no value.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> durumlar = {
      {"0", 0u}, {"1234", 1234u}, {"4294967295", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu},
      {"", std::nullopt}, {"12a", std::nullopt}, {"4294967296", std::nullopt}, {" 1", std::nullopt},
  };
  for (const auto& [deger, beklenen] : durumlar) {
    auto a = Ayarlar::bunlardan({{"SDLSYNC_SIM_GOREV_HATA", deger}});
    EXPECT_EQ(a.sayi(anahtar::kGorevHata), beklenen) << deger;
  }
  // A missing key gives the same result as an unreadable value.
  EXPECT_EQ(Ayarlar::bunlardan({}).sayi(anahtar::kGorevHata), std::nullopt);
}

TEST(Ayarlar, GeriCagirmaKipleri) {
  using T = GeriCagirmaModu;
  // Matching is exact, case and trailing spaces included. Whatever does not match, such as "gec:"
  // without its number, falls back to Normal with 0 and raises no error.
  const std::vector<std::tuple<std::string, T::Tur, std::uint32_t>> durumlar = {
      {"erken", T::Erken, 0},   {"gec:250", T::Gec, 250},   {"iki", T::Iki, 0},
      {"durum:3", T::Durum, 3}, {"bos", T::Bos, 0},         {"hic", T::Hic, 0},
      {"", T::Normal, 0},       {"gec:", T::Normal, 0},     {"gec:x", T::Normal, 0},
      {"durum", T::Normal, 0},  {"ERKEN", T::Normal, 0},    {"iki ", T::Normal, 0},
  };
  for (const auto& [deger, tur, sayi] : durumlar) {
    auto m = Ayarlar::bunlardan({{"SDLSYNC_SIM_GERI_CAGIRMA", deger}}).geriCagirma();
    EXPECT_EQ(m.tur, tur) << deger;
    EXPECT_EQ(m.deger, sayi) << deger;
  }
}

TEST(Ayarlar, AlanHatasi) {
  struct Durum {
    std::string deger;
    std::optional<std::int32_t> no;
    std::optional<std::string> metin;
  };
  // The text begins after the first ':', so a later colon stays in it. "16" and "16:" both mean an
  // error without text, and a bad number switches the whole setting off.
  const std::vector<Durum> durumlar = {
      {"16", 16, std::nullopt},
      {"16:", 16, std::nullopt},
      {"16:Ad \xE7ok uzun: 40", 16, "Ad \xE7ok uzun: 40"},
      {"-3:x", -3, "x"},
      {"", std::nullopt, std::nullopt},
      {"on alti:x", std::nullopt, std::nullopt},
  };
  for (const Durum& d : durumlar) {
    auto h = Ayarlar::bunlardan({{"SDLSYNC_SIM_ALAN_HATA", d.deger}}).alanHatasi();
    // Both sides have to agree here before either optional is dereferenced below.
    ASSERT_EQ(h.has_value(), d.no.has_value()) << d.deger;
    if (!h) continue;
    EXPECT_EQ(h->alanNo, *d.no) << d.deger;
    EXPECT_EQ(h->metin, d.metin) << d.deger;
  }
}

TEST(Ayarlar, ZamanAsimi) {
  EXPECT_EQ(Ayarlar::bunlardan({}).zamanAsimi(), std::chrono::seconds(120));
  // 0 does not mean an immediate timeout: it gives the same 120 seconds as an unset key.
  EXPECT_EQ(Ayarlar::bunlardan({{"SDLSYNC_SIM_ZAMAN_ASIMI_MS", "0"}}).zamanAsimi(), std::chrono::seconds(120));
  EXPECT_EQ(Ayarlar::bunlardan({{"SDLSYNC_SIM_ZAMAN_ASIMI_MS", "300"}}).zamanAsimi(), std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace varnik::sim
