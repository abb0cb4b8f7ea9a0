// From a body as it arrived to the text the decoder reads: charsets, codings, the byte
// order mark and the limits that hold at every step.

#include "internal/istek/govde_metni.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/api/sikistirma.hpp"

namespace varnik::istek {
namespace {

using test::gzipUyesi;
using test::hamDeflate;
using test::zlibBicimi;

http::HttpIstek istek(std::string govde, std::optional<std::string> tur = {}, std::optional<std::string> kodlama = {}) {
  http::HttpIstek i;
  i.yontem = "POST";
  i.hedef = "/v1/terazi/urunler";
  i.govde = std::move(govde);
  i.icerikTuru = std::move(tur);
  i.icerikKodlamasi = std::move(kodlama);
  return i;
}

// The text (a long one as its length), or "<status> <message> | <ayrinti>".
std::string sonuc(const http::HttpIstek& i) {
  auto m = govdeMetni(i);
  if (!m) return std::to_string(m.error().durum) + " " + m.error().mesaj + " | " + m.error().ayrinti;
  if (m->metin().size() > 1024 * 1024) return std::to_string(m->metin().size()) + " bayt";
  return std::string(m->metin());
}

const std::string kTurkce = "Kaşar Peyniri ğüşıöçİ ŞĞ";
const std::string kTurkce1254 = "Ka\xFE" "ar Peyniri \xF0\xFC\xFE\xFD\xF6\xE7\xDD \xDE\xD0";
const std::string kBatili = "Çörek é ÖÜ ß";
const std::string kBatili1252 = "\xC7\xF6rek \xE9 \xD6\xDC \xDF";

TEST(GovdeMetni, KarakterKumeleri) {
  const struct {
    const char* tur;
    std::string govde;
    std::string beklenen;
  } durumlar[] = {
      {"application/json; charset=windows-1254", kTurkce1254, kTurkce},
      {"application/json;charset=\"WINDOWS-1254\"", kTurkce1254, kTurkce},
      {"application/json; charset=Cp1254", kTurkce1254, kTurkce},
      {"application/json; charset=iso-8859-9", kTurkce1254, kTurkce},
      {"text/plain; format=flowed; CHARSET = ISO-8859-9", kTurkce1254, kTurkce},
      {"application/json; charset=windows-1252", kBatili1252, kBatili},
      {"application/json; charset=\"iso-8859-1\"", kBatili1252, kBatili},
      // Where the two families differ: 0x80 is the euro sign in the Windows sets and a
      // C1 control in the ISO ones; an undefined byte becomes the control of its number.
      {"application/json; charset=windows-1252", "\x80\x81", "\xE2\x82\xAC\xC2\x81"},
      {"application/json; charset=windows-1254", "\x80\x8E", "\xE2\x82\xAC\xC2\x8E"},
      {"application/json; charset=iso-8859-1", "\x80", "\xC2\x80"},
      // UTF-8 declared, or nothing: the bytes as they are, a byte order mark left out.
      {"application/json; charset=utf-8", kTurkce, kTurkce},
      {"application/json; charset=UTF8", kTurkce, kTurkce},
      {"application/json; charset=us-ascii", "{}", "{}"},
      {"application/json", "\xEF\xBB\xBF" + kTurkce, kTurkce},
      {"", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},  // only the first is a mark
      // A converted body has no mark of its own: these are three letters.
      {"application/json; charset=windows-1254", "\xEF\xBB\xBF", "ï»¿"},
      // Declared but unknown: refused before anything is read.
      {"application/json; charset=utf-16", "{}",
       "415 desteklenmeyen karakter kümesi: utf-16 | okunan karakter kümeleri: utf-8, windows-1254, iso-8859-9, "
       "windows-1252, iso-8859-1"},
      {"application/json; charset=\"\"", "{}",
       "415 desteklenmeyen karakter kümesi:  | okunan karakter kümeleri: utf-8, windows-1254, iso-8859-9, "
       "windows-1252, iso-8859-1"},
      {"application/json; charset=x-0123456789012345678901234567890123456789", "{}",
       "415 desteklenmeyen karakter kümesi: x-012345678901234567890123456789… | okunan karakter kümeleri: utf-8, "
       "windows-1254, iso-8859-9, windows-1252, iso-8859-1"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.tur);
    const std::optional<std::string> tur = *d.tur ? std::optional<std::string>(d.tur) : std::nullopt;
    EXPECT_EQ(sonuc(istek(d.govde, tur)), d.beklenen);
  }
}

TEST(GovdeMetni, BomKonumlariKaydirir) {
  const http::HttpIstek i = istek("\xEF\xBB\xBF{}");
  const auto m = govdeMetni(i);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->metin(), "{}");
  EXPECT_EQ(m->bas(), 3u);
  EXPECT_FALSE(m->donusmus());
}

TEST(GovdeMetni, SikistirilmisGovdeler) {
  const std::string json = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":"Kaşar"}]})";
  // The same body written by real zlib (Python's gzip with a file name, and zlib.compress).
  const std::string zlibGzip(
      "\x1f\x8b\x08\x08\x00\x00\x00\x00\x02\xff\x75\x72\x75\x6e\x6c\x65\x72\x2e\x6a\x73\x6f\x6e\x00\xab\x56\xca\x2c"
      "\x50\xb2\x52\x32\x34\x32\xd7\x33\x00\x42\x43\x25\x1d\xa5\xd2\xa2\xd2\xbc\x9c\xd4\x22\x25\xab\xe8\x6a\xa5\x82"
      "\x9c\x52\xbf\x7c\x90\x3c\x50\x3c\x31\x05\xc8\xf0\x4e\x3c\x3a\x3f\xb1\x48\xa9\x36\xb6\x16\x00\x66\x3f\x21\x7d"
      "\x3a\x00\x00\x00",
      85);
  const std::string zlibZlib(
      "\x78\xda\xab\x56\xca\x2c\x50\xb2\x52\x32\x34\x32\xd7\x33\x00\x42\x43\x25\x1d\xa5\xd2\xa2\xd2\xbc\x9c\xd4\x22"
      "\x25\xab\xe8\x6a\xa5\x82\x9c\x52\xbf\x7c\x90\x3c\x50\x3c\x31\x05\xc8\xf0\x4e\x3c\x3a\x3f\xb1\x48\xa9\x36\xb6"
      "\x16\x00\xd7\x37\x11\x47",
      60);
  std::string bozukCrc = gzipUyesi(json);
  bozukCrc[bozukCrc.size() - 6] ^= 1;
  std::string yarim = gzipUyesi(json);
  yarim.resize(yarim.size() - 12);
  const std::string uzun(3 * 1024 * 1024, 'a');  // grows the output several times

  const struct {
    const char* kodlama;
    std::string govde;
    const char* tur;
    std::string beklenen;
  } durumlar[] = {
      {"gzip", gzipUyesi(json), "", json},
      {"GZIP", zlibGzip, "", json},
      {"x-gzip", gzipUyesi(json), "", json},
      {"deflate", zlibBicimi(json), "", json},
      {"deflate", zlibZlib, "", json},
      {"Deflate", hamDeflate(json), "", json},  // bare deflate, as .NET's DeflateStream writes it
      {"gzip", gzipUyesi(uzun), "", "3145728 bayt"},
      {"deflate", zlibBicimi(uzun + uzun), "", "6291456 bayt"},
      {"gzip", gzipUyesi("{\"ip\":") + gzipUyesi("\"1\"}"), "", "{\"ip\":\"1\"}"},  // two members
      {"identity", json, "", json},
      {"", json, "", json},
      {"deflate, gzip", gzipUyesi(zlibBicimi(json)), "", json},  // undone last one first
      {"gzip, identity", gzipUyesi(json), "", json},
      // Opened first, then converted; a mark inside an opened UTF-8 body is left out too.
      {"gzip", gzipUyesi(kTurkce1254), "application/json; charset=windows-1254", kTurkce},
      {"deflate", zlibBicimi("\xEF\xBB\xBF" + json), "", json},
      {"gzip", json, "", "400 geçersiz istek gövdesi | gzip verisi bozuk (bayt 0)"},
      {"gzip", bozukCrc, "", "400 geçersiz istek gövdesi | gzip verisi bozuk (bayt " + std::to_string(bozukCrc.size() - 8) + ")"},
      {"gzip", yarim, "", "400 geçersiz istek gövdesi | gzip verisi yarıda bitiyor (bayt " + std::to_string(yarim.size()) + ")"},
      {"gzip", gzipUyesi(json) + "x", "", "400 geçersiz istek gövdesi | gzip verisi bozuk (bayt " + std::to_string(gzipUyesi(json).size()) + ")"},
      {"deflate", zlibBicimi(json) + "x", "", "400 geçersiz istek gövdesi | deflate verisi bozuk (bayt " + std::to_string(zlibBicimi(json).size()) + ")"},
      {"br", json, "", "415 desteklenmeyen içerik kodlaması: br | gzip ve deflate okunur"},
      {"gzip, zstd", json, "", "415 desteklenmeyen içerik kodlaması: zstd | gzip ve deflate okunur"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.kodlama) + " " + d.tur + " " + std::to_string(d.govde.size()));
    const std::optional<std::string> tur = *d.tur ? std::optional<std::string>(d.tur) : std::nullopt;
    EXPECT_EQ(sonuc(istek(d.govde, tur, std::string(d.kodlama))), d.beklenen);
  }
}

TEST(GovdeMetni, BilinmeyenKodlamaKabulEdileniSoyler) {
  const auto m = govdeMetni(istek("{}", {}, "br"));
  ASSERT_FALSE(m);
  ASSERT_EQ(m.error().basliklar.size(), 1u);
  EXPECT_EQ(m.error().basliklar[0].ad, "Accept-Encoding");
  EXPECT_EQ(m.error().basliklar[0].deger, "gzip, deflate");
}

TEST(GovdeMetni, SinirHerAdimdaGecerli) {
  const std::string tam(kGovdeSiniri, ' ');
  const std::string fazla(kGovdeSiniri + 1, ' ');
  const std::string buyuk = "400 istek gövdesi çok büyük | ";
  // Opened to exactly the limit: read; one byte more: refused, however small it came.
  EXPECT_EQ(sonuc(istek(gzipUyesi(tam), {}, "gzip")), "33554432 bayt");
  EXPECT_EQ(sonuc(istek(gzipUyesi(fazla), {}, "gzip")), buyuk + "gzip ile açılan gövde 32 MiB sınırını aşıyor");
  EXPECT_EQ(sonuc(istek(zlibBicimi(fazla), {}, "deflate")), buyuk + "deflate ile açılan gövde 32 MiB sınırını aşıyor");
  // A length field that lies does not let the output grow past the limit either.
  std::string yalanci = gzipUyesi(fazla);
  yalanci[yalanci.size() - 4] = 1;
  yalanci[yalanci.size() - 3] = yalanci[yalanci.size() - 2] = yalanci[yalanci.size() - 1] = 0;
  EXPECT_EQ(sonuc(istek(yalanci, {}, "gzip")), buyuk + "gzip ile açılan gövde 32 MiB sınırını aşıyor");
  // Converted text: every byte of a Turkish letter becomes two.
  const std::string yarim(kGovdeSiniri / 2, '\xFE');
  EXPECT_EQ(sonuc(istek(yarim, "application/json; charset=windows-1254")), "33554432 bayt");
  EXPECT_EQ(sonuc(istek(yarim + "\xFE", "application/json; charset=windows-1254")),
            buyuk + "windows-1254 kümesinden UTF-8'e çevrilen gövde 32 MiB sınırını aşıyor");
}

TEST(GovdeMetni, OkunamayanGovdeninNedeni) {
  using N = http::GovdeKesintisi::Neden;
  const struct {
    std::optional<N> neden;
    std::uint64_t gelen;
    const char* ayrinti;
  } durumlar[] = {
      {std::nullopt, 0, "gövde 32 MiB sınırını aşıyor"},
      {N::Sinir, kGovdeSiniri, "gövde 32 MiB sınırını aşıyor"},
      {N::Sure, 7'700'000, "gövde 30 saniyede tamamlanmadı (7,7 MB geldi)"},
      {N::Sure, 0, "gövde 30 saniyede tamamlanmadı (0 bayt geldi)"},
      {N::Baglanti, 1'234'567'890, "gövde tamamlanmadan bağlantı kapandı (1.234,6 MB geldi)"},
      {N::Bozuk, 15'049, "gövdenin parçalı aktarımı bozuk (15,0 kB geldi)"},
  };
  for (const auto& d : durumlar) {
    http::HttpIstek i = istek("{}");
    i.govdeSiniriAsildi = true;
    if (d.neden) i.govdeKesintisi = http::GovdeKesintisi{*d.neden, d.gelen, std::chrono::seconds(30)};
    EXPECT_EQ(sonuc(i), std::string("400 istek gövdesi çok büyük | ") + d.ayrinti);
  }
}

TEST(CharsetParametresi, Tablo) {
  const struct {
    const char* deger;
    std::optional<std::string> beklenen;
  } durumlar[] = {
      {"application/json", std::nullopt},
      {"application/json;", std::nullopt},
      {"application/json; charset=utf-8", "utf-8"},
      {"application/json;charset=\"windows-1254\"", "windows-1254"},
      {"application/json; q=\"a;charset=x\"; charset=iso-8859-9", "iso-8859-9"},
      {"application/json; Charset = \"a\\\"b\" ", "a\"b"},
      {"application/json; charsets=x", std::nullopt},
      {"application/json; broken", std::nullopt},
      {"application/json; broken; charset=iso-8859-1", "iso-8859-1"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(charsetParametresi(d.deger), d.beklenen) << d.deger;
}

}  // namespace
}  // namespace varnik::istek
