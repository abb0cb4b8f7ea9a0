#include "internal/istek/json_oku.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace varnik::istek {
namespace {

using http::HttpIstek;

constexpr const char* kGecersiz = "geçersiz istek gövdesi";

HttpIstek istek(std::string govde) {
  HttpIstek i;
  i.yontem = "POST";
  i.hedef = "/v1/terazi/urunler";
  i.govde = std::move(govde);
  return i;
}

// Keeps the elements as the decoder hands them over, as received.
struct Toplayici final : UrunAlici {
  void yeniListe() override { urunler.clear(); }
  void ekle(urunIstek&& urun) override { urunler.push_back(std::move(urun)); }

  std::vector<urunIstek> urunler;
};

// The decoded record and products, or the error text.
struct Cozulmus {
  gonderIstek kayit;
  std::vector<urunIstek> urunler;
  std::string hata;
};

Cozulmus gonderCoz(std::string govde) {
  Cozulmus c;
  Toplayici toplayici;
  if (auto d = okuJSON(istek(std::move(govde)), c.kayit, toplayici); !d) c.hata = d.error().metin();
  c.urunler = std::move(toplayici.urunler);
  return c;
}

std::string adresHatasi(std::string govde) {
  adresIstek kayit;
  auto d = okuJSON(istek(std::move(govde)), kayit);
  return d ? std::string() : d.error().metin();
}

TEST(OkuJSON, GovdeninSiniri) {
  // Exactly at the limit: a valid object padded with white space.
  std::string tam = R"({"ip":"127.0.0.1"})";
  tam.resize(kGovdeSiniri, ' ');
  adresIstek kayit;
  ASSERT_TRUE(okuJSON(istek(tam), kayit).has_value());
  EXPECT_EQ(kayit.IP, "127.0.0.1");

  EXPECT_EQ(adresHatasi(tam + " "), "istek gövdesi çok büyük");

  HttpIstek kesik = istek(R"({"ip":"127.0.0.1"})");
  kesik.govdeSiniriAsildi = true;
  const auto d = okuJSON(kesik, kayit);
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().metin(), "istek gövdesi çok büyük");
}

TEST(OkuJSON, GovdeninBicimi) {
  const struct {
    std::string govde;
    bool gecerli;
  } durumlar[] = {
      {"", false},
      {" \t\r\n", false},
      {"\xC2\xA0", false},
      {"{}", true},
      {" \r\n\t{} \r\n\t", true},
      {"null", true},
      {" null\n", true},
      // Only JSON white space may follow the value.
      {"{}x", false},
      {"{} {}", false},
      {"{}\v", false},
      {"{}\xC2\xA0", false},
      {"nullx", false},
      // A NUL byte is not the end of the body.
      {std::string("{}\0", 3), false},
      {std::string("{}\0{\"ip\":5}", 11), false},
      {std::string("{\"ip\":\"127.0.0.1\"}\0garbage", 26), false},
      {std::string("\0{}", 3), false},
      {std::string("{\"ip\":\"1\0\"}", 11), false},
      // The top level is an object or null.
      {"[]", false},
      {"\"x\"", false},
      {"1", false},
      {"true", false},
      {"{", false},
      {"{\"ip\":}", false},
      {"{\"ip\":\"127.0.0.1\",}", false},
      {"{'ip':'127.0.0.1'}", false},
      {"{\"ip\":\"127.0.0.1\"} // yorum", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(testing::PrintToString(d.govde));
    const std::string hata = adresHatasi(d.govde);
    if (d.gecerli) {
      EXPECT_EQ(hata, "");
    } else {
      EXPECT_EQ(hata, kGecersiz);
    }
  }
}

TEST(OkuJSON, NullBosIstektir) {
  const auto c = gonderCoz("null");
  ASSERT_EQ(c.hata, "");
  EXPECT_EQ(c.kayit.IP, "");
  EXPECT_EQ(c.kayit.Port, 0);
  EXPECT_TRUE(c.urunler.empty());
}

TEST(OkuJSON, AlanlarinTurleri) {
  const struct {
    const char* govde;
    bool gecerli;
  } durumlar[] = {
      {R"({"ip":"127.0.0.1","port":4001})", true},
      {R"({"ip":null,"port":null,"urunler":null})", true},
      {R"({"ip":5})", false},
      {R"({"ip":true})", false},
      {R"({"ip":["127.0.0.1"]})", false},
      {R"({"ip":{}})", false},
      {R"({"port":"4001"})", false},
      {R"({"port":4001.0})", false},
      {R"({"port":4e3})", false},
      {R"({"port":false})", false},
      {R"({"port":[]})", false},
      {R"({"port":2147483647})", true},
      {R"({"port":-2147483648})", true},
      {R"({"port":2147483648})", false},
      {R"({"port":-2147483649})", false},
      {R"({"port":99999999999999999999999})", false},
      {R"({"urunler":{}})", false},
      {R"({"urunler":"x"})", false},
      {R"({"urunler":[1]})", false},
      {R"({"urunler":["x"]})", false},
      {R"({"urunler":[[]]})", false},
      {R"({"urunler":[true]})", false},
      {R"({"urunler":[null,{}]})", true},
      {R"({"urunler":[{"pluNo":1}]})", false},
      {R"({"urunler":[{"pluNo":"1","ad":false}]})", false},
      {R"({"urunler":[{"birimNo":"3"}]})", false},
      {R"({"urunler":[{"grupNo":1.5}]})", false},
      {R"({"urunler":[{"rafOmruGun":1E1}]})", false},
      {R"({"urunler":[{"etiketFormatNo":"0"}]})", false},
      {R"({"urunler":[{"barkodFormatNo":{}}]})", false},
      {R"({"urunler":[{"etiketFlag":27}]})", false},
      {R"({"urunler":[{"indeksNo":[]}]})", false},
      {R"({"urunler":[{"barkod":8690000000000}]})", false},
      // "fiyat": a number, a string that is exactly one number, or null.
      {R"({"urunler":[{"fiyat":12.5}]})", true},
      {R"({"urunler":[{"fiyat":"12.5"}]})", true},
      {R"({"urunler":[{"fiyat":null}]})", true},
      {R"({"urunler":[{"fiyat":"1e400"}]})", true},
      {R"({"urunler":[{"fiyat":""}]})", false},
      {R"({"urunler":[{"fiyat":" 12.5"}]})", false},
      {R"({"urunler":[{"fiyat":"12.5 "}]})", false},
      {R"({"urunler":[{"fiyat":"12,5"}]})", false},
      {R"({"urunler":[{"fiyat":"+12.5"}]})", false},
      {R"({"urunler":[{"fiyat":"012"}]})", false},
      {R"({"urunler":[{"fiyat":"1e"}]})", false},
      {R"({"urunler":[{"fiyat":"NaN"}]})", false},
      {R"({"urunler":[{"fiyat":true}]})", false},
      {R"({"urunler":[{"fiyat":{}}]})", false},
      {R"({"urunler":[{"fiyat":[12.5]}]})", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde);
    EXPECT_EQ(gonderCoz(d.govde).hata, d.gecerli ? "" : kGecersiz);
  }
}

TEST(OkuJSON, UrunAlanlariDoldurulur) {
  const auto c = gonderCoz(R"({"ip":" 127.0.0.1 ","port":-0,"urunler":[
    {"pluNo":" 1 ","indeksNo":"2","barkod":"869","ad":"Süt <1L> & \"tam\"","fiyat":1.50E+2,
     "birimNo":1,"grupNo":-7,"etiketFormatNo":0,"barkodFormatNo":null,"etiketFlag":" 28 ",
     "rafOmruGun":30},
    null,
    {"fiyat":"\u0031\u0032.5","etiketFormatNo":9,"birimNo":null}]})");
  ASSERT_EQ(c.hata, "");
  EXPECT_EQ(c.kayit.IP, " 127.0.0.1 ");
  EXPECT_EQ(c.kayit.Port, 0);
  ASSERT_EQ(c.urunler.size(), 3u);
  const urunIstek& a = c.urunler[0];
  EXPECT_EQ(a.PluNo, " 1 ");
  EXPECT_EQ(a.IndeksNo, "2");
  EXPECT_EQ(a.Barkod, "869");
  EXPECT_EQ(a.Ad, "Süt <1L> & \"tam\"");
  EXPECT_EQ(a.Fiyat, "1.50E+2");  // the number's exact text
  EXPECT_EQ(a.BirimNo, 1);
  EXPECT_EQ(a.GrupNo, -7);
  ASSERT_TRUE(a.EtiketFormatNo.has_value());
  EXPECT_EQ(*a.EtiketFormatNo, 0);
  EXPECT_FALSE(a.BarkodFormatNo.has_value());
  EXPECT_EQ(a.EtiketFlag, " 28 ");
  EXPECT_EQ(a.RafOmruGun, 30);

  const urunIstek& bos = c.urunler[1];
  EXPECT_EQ(bos.PluNo, "");
  EXPECT_EQ(bos.Fiyat, "");
  EXPECT_FALSE(bos.EtiketFormatNo.has_value());

  const urunIstek& kacisli = c.urunler[2];
  EXPECT_EQ(kacisli.Fiyat, "12.5");  // escapes undone before the number check
  ASSERT_TRUE(kacisli.EtiketFormatNo.has_value());
  EXPECT_EQ(*kacisli.EtiketFormatNo, 9);
  EXPECT_EQ(kacisli.BirimNo, 0);
}

TEST(OkuJSON, YinelenenAnahtardaSonuncuGecerli) {
  const auto c = gonderCoz(R"({"ip":"10.0.0.1","IP":"127.0.0.1","port":5,"port":null,
    "urunler":[{"pluNo":"eski"},{"pluNo":"eski2"}],
    "urunler":[{"pluNo":"a","etiketFormatNo":3,"etiketFormatNo":null,"pluNo":"b"}]})");
  ASSERT_EQ(c.hata, "");
  EXPECT_EQ(c.kayit.IP, "127.0.0.1");
  EXPECT_EQ(c.kayit.Port, 0);
  ASSERT_EQ(c.urunler.size(), 1u);
  EXPECT_EQ(c.urunler[0].PluNo, "b");
  EXPECT_FALSE(c.urunler[0].EtiketFormatNo.has_value());

  const auto silinen = gonderCoz(R"({"urunler":[{"pluNo":"a"}],"urunler":null})");
  ASSERT_EQ(silinen.hata, "");
  EXPECT_TRUE(silinen.urunler.empty());
}

TEST(OkuJSON, UrunlerOkundukcaVerilir) {
  // Each element reaches the receiver once its object has closed, before the rest of the
  // body is read: a fault further on does not take back what was handed over.
  const auto c = gonderCoz(R"({"urunler":[{"pluNo":"a"},null,{"pluNo":"b"},{"pluNo":1}]})");
  EXPECT_EQ(c.hata, kGecersiz);
  ASSERT_EQ(c.urunler.size(), 3u);
  EXPECT_EQ(c.urunler[0].PluNo, "a");
  EXPECT_EQ(c.urunler[1].PluNo, "");
  EXPECT_EQ(c.urunler[2].PluNo, "b");
}

TEST(OkuJSON, BilinmeyenAnahtarlarHerDuzeydeAtlanir) {
  // Values of unknown keys may hold keys that look like ours; they fill nothing.
  const auto c = gonderCoz(R"({"x":{"ip":"10.0.0.1","y":[{"port":1},[[]],{}]},
    "plu_no":"yok","z":[1,"a",true,null,{"urunler":[]}],
    "ip":"127.0.0.1",
    "urunler":[{"ek":{"pluNo":"yanlis"},"plu_no":"yok","pluNo":"dogru","a":[{"fiyat":"x"}],"b":1.5e999}],
    "son":{}})");
  ASSERT_EQ(c.hata, "");
  EXPECT_EQ(c.kayit.IP, "127.0.0.1");
  EXPECT_EQ(c.kayit.Port, 0);
  ASSERT_EQ(c.urunler.size(), 1u);
  EXPECT_EQ(c.urunler[0].PluNo, "dogru");
  EXPECT_EQ(c.urunler[0].Fiyat, "");
}

TEST(OkuJSON, AnahtarlarHarfBuyuklugunuGozetmez) {
  const auto c = gonderCoz(
      "{\"IP\":\"127.0.0.1\",\"PoRt\":80,\"URUNLER\":[{\"PLUNO\":\"1\",\"PluNo\":\"2\","
      "\"inde\xE2\x84\xAA\xC5\xBFno\":\"kelvin\",\"plu_no\":\"x\",\"plu-no\":\"y\","
      "\"\xC4\xB0ndeksNo\":\"noktali\"}]}");
  ASSERT_EQ(c.hata, "");
  EXPECT_EQ(c.kayit.IP, "127.0.0.1");
  EXPECT_EQ(c.kayit.Port, 80);
  ASSERT_EQ(c.urunler.size(), 1u);
  EXPECT_EQ(c.urunler[0].PluNo, "2");
  EXPECT_EQ(c.urunler[0].IndeksNo, "kelvin");
}

TEST(AnahtarEslesir, Tablo) {
  const struct {
    std::string gelen;
    const char* alan;
    bool eslesir;
  } durumlar[] = {
      {"pluNo", "pluNo", true},
      {"PLUNO", "pluNo", true},
      {"pluno", "pluNo", true},
      {"plu_no", "pluNo", false},
      {"pluN", "pluNo", false},
      {"pluNoo", "pluNo", false},
      {"", "ip", false},
      {"\xE2\x84\xAA" "ARKOD", "barkod", false},  // K is not b
      {"BAR\xE2\x84\xAA" "OD", "barkod", true},   // KELVIN SIGN folds to k
      {"inde\xC5\xBF" "No", "indeksNo", false},   // LONG S stands for s, the k is missing
      {"indek\xC5\xBF" "No", "indeksNo", true},   // LONG S folds to s
      {"\xC4\xB0p", "ip", false},                 // DOTTED CAPITAL I does not fold to i
      {"\xC4\xB1p", "ip", false},                 // nor does DOTLESS SMALL I
      {"\xEF\xBD\x89p", "ip", false},             // FULLWIDTH SMALL I
      {"i\xCC\x87p", "ip", false},                // i with COMBINING DOT ABOVE
      {"\xE2\x84\xAA", "k", true},
      {"\xE2\x84", "k", false},
      {"\xC5", "s", false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.gelen + " ~ " + d.alan);
    EXPECT_EQ(anahtarEslesir(d.gelen, d.alan), d.eslesir);
  }
}

TEST(OkuJSON, GecersizUtf8Reddedilir) {
  const struct {
    std::string govde;
    bool gecerli;
  } durumlar[] = {
      {"{\"ip\":\"\xC3\xA7\"}", true},
      {"{\"ip\":\"\\ud83d\\ude00\"}", true},
      {"{\"ip\":\"\xFF\"}", false},
      {"{\"ip\":\"\xC3\"}", false},
      {"{\"ip\":\"\xC0\xAF\"}", false},       // overlong
      {"{\"ip\":\"\xED\xA0\x80\"}", false},   // a surrogate, encoded directly
      {"{\"ip\":\"\xED\xB0\x80\"}", false},   // a low one, encoded directly
      {"{\"\xFF\":1}", false},                // in a key
      {"{\"x\":[\"\xFF\"]}", false},          // in a value that is skipped
      {"{\"x\":{\"\\udc00\":1}}", true},      // an escaped lone surrogate in a skipped key
      {"{\"ip\":\"\\ud8\"}", false},          // an escape cut short stays broken
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(testing::PrintToString(d.govde));
    EXPECT_EQ(adresHatasi(d.govde), d.gecerli ? "" : kGecersiz);
  }
}

// A lone escaped surrogate is valid JSON and reads as U+FFFD, as other languages'
// standard decoders read it; a pair stays one character.
TEST(OkuJSON, KacisliYalnizVekilYerineGecenKarakterOlur) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string metin;  // inside the JSON string, as sent
    std::string beklenen;
  } durumlar[] = {
      {"Elma \\ud83c", "Elma " + fffd},  // an emoji cut in the middle
      {"\\udc00", fffd},
      {"\\uDBFF", fffd},
      {"\\ud800\\u0041", fffd + "A"},
      {"\\ud800x", fffd + "x"},
      {"\\udc00\\ud800", fffd + fffd},     // the halves in the wrong order
      {"\\ud800\\ud800\\udc00", fffd + "\xF0\x90\x80\x80"},
      {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
      {"\\\\ud800", "\\ud800"},            // an escaped reverse solidus, then plain letters
      {"\\\\\\ud800", "\\" + fffd},
      {"\\\"\\ud800\\\"", "\"" + fffd + "\""},
      {"\\u00e7\\udfff", "\xC3\xA7" + fffd},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.metin);
    Cozulmus c = gonderCoz("{\"ip\":\"" + d.metin + "\",\"urunler\":[{\"ad\":\"" + d.metin + "\"}]}");
    ASSERT_EQ(c.hata, "");
    EXPECT_EQ(c.kayit.IP, d.beklenen);
    ASSERT_EQ(c.urunler.size(), 1u);
    EXPECT_EQ(c.urunler[0].Ad, d.beklenen);
  }
  // In a key: the replaced key matches no field and is skipped.
  EXPECT_EQ(adresHatasi("{\"i\\udc00p\":1,\"ip\":\"x\"}"), "");
  // Beside a number beyond a double's range, which is read a second time.
  Cozulmus c = gonderCoz("{\"ip\":\"\\ud83c\",\"urunler\":[{\"fiyat\":1e400,\"ad\":\"\\ud83c\"}]}");
  ASSERT_EQ(c.hata, "");
  ASSERT_EQ(c.urunler.size(), 1u);
  EXPECT_EQ(c.urunler[0].Ad, fffd);
  EXPECT_EQ(c.urunler[0].Fiyat, "1e400");
}

TEST(OkuJSON, DoubleAraligiDisindakiSayilar) {
  // The reader alone would refuse these bodies; a price out of range must instead reach
  // the price rule, an integer out of range is a wrong kind, an unknown key is skipped.
  const std::string uzunTamsayi(400, '9');
  const struct {
    std::string govde;
    std::vector<std::string> fiyatlar;  // empty: the body is invalid
  } durumlar[] = {
      {R"({"urunler":[{"fiyat":1e400}]})", {"1e400"}},
      // Products read before the reader stopped at the big number are not counted twice.
      {R"({"ip":"1.2.3.4","urunler":[{"fiyat":1},{"fiyat":2.5},{"fiyat":3e400}]})", {"1", "2.5", "3e400"}},
      {R"({"urunler":[{"fiyat":-1E+400},{"fiyat":1e-400},{"fiyat":"2e400"}]})", {"-1E+400", "1e-400", "2e400"}},
      {R"({"urunler":[{"fiyat":)" + uzunTamsayi + "}]}", {uzunTamsayi}},
      {R"({"urunler":[{"fiyat":0.)" + uzunTamsayi + "e400}]}", {"0." + uzunTamsayi + "e400"}},
      {R"({"x":1e999,"urunler":[{"ad":"\"1e400","b":[1e500],"fiyat":3e333}],"y":-)" + uzunTamsayi + "}",
       {"3e333"}},
      {R"({"urunler":[{"fiyat":12.5,"ad":"1e400 \\","fiyat":1e401}]})", {"1e401"}},
      {R"({"port":1e400})", {}},
      {R"({"port":)" + uzunTamsayi + "}", {}},
      {R"({"ip":1e400})", {}},
      {R"({"urunler":[{"fiyat":1e400x}]})", {}},
      {R"({"urunler":[{"fiyat":01e400}]})", {}},
      {"1e400", {}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.govde.substr(0, 80));
    const auto c = gonderCoz(d.govde);
    if (d.fiyatlar.empty()) {
      EXPECT_EQ(c.hata, kGecersiz);
      continue;
    }
    ASSERT_EQ(c.hata, "");
    ASSERT_EQ(c.urunler.size(), d.fiyatlar.size());
    for (std::size_t i = 0; i < d.fiyatlar.size(); ++i) EXPECT_EQ(c.urunler[i].Fiyat, d.fiyatlar[i]);
  }
}

TEST(OkuJSON, DerinIcIceDegerler) {
  const auto icIce = [](std::size_t derinlik) {
    return "{\"x\":" + std::string(derinlik, '[') + std::string(derinlik, ']') + ",\"ip\":\"127.0.0.1\"}";
  };
  adresIstek kayit;
  ASSERT_TRUE(okuJSON(istek(icIce(kEnDerinIcIce - 1)), kayit).has_value());
  EXPECT_EQ(kayit.IP, "127.0.0.1");
  // Far past the limit: refused, and the stack never grows with it.
  EXPECT_EQ(adresHatasi(icIce(kEnDerinIcIce)), kGecersiz);
  EXPECT_EQ(adresHatasi("{\"x\":" + std::string(1'000'000, '[')), kGecersiz);
  EXPECT_EQ(adresHatasi(std::string(1'000'000, '{')), kGecersiz);
}

// The reason beside the fixed message: where (a byte or a field's path) and what, in our
// own words; outside input is quoted by at most 32 characters.
TEST(OkuJSON, AyrintiTablosu) {
  // A body whose byte 1234 (counted from 0) is 0xFE, as a windows-1254 "ş" arrives.
  std::string kodSayfali = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":")";
  kodSayfali += std::string(1234 - kodSayfali.size(), 'a') + "\xFE" + R"("}]})";
  const struct {
    const char* yontem;
    std::string govde;
    std::string ayrinti;
  } durumlar[] = {
      // Faults of the JSON text itself, by the byte where the reader stopped.
      {"POST", kodSayfali,
       "bayt 1.234: UTF-8 olmayan bayt 0xFE (gövde windows-1254 gibi bir kod sayfasında olabilir; Content-Type'ta "
       "charset belirtin)"},
      {"POST", "{\"ip\":\"1\"}\xFF",
       "bayt 10: UTF-8 olmayan bayt 0xFF (gövde windows-1254 gibi bir kod sayfasında olabilir; Content-Type'ta "
       "charset belirtin)"},
      {"POST", R"({"ip":"127.0.0.1","port":4001,"urunler":[{"pluNo":"1"}]}                                x)",
       "gövdenin sonunda fazladan karakter (bayt 88)"},
      {"POST", std::string("{}\0x", 4), "gövdenin sonunda fazladan karakter (bayt 2)"},
      {"POST", R"({"ip" "1"})", "bayt 6: anahtardan sonra ':' bekleniyordu"},
      {"POST", R"({"ip":"1" "port":1})", "bayt 10: ',' ya da '}' bekleniyordu"},
      {"POST", R"({"ip":"1",})", "bayt 10: tırnak içinde anahtar bekleniyordu"},
      {"POST", R"({ip:"1"})", "bayt 1: tırnak içinde anahtar bekleniyordu"},
      {"POST", R"({"urunler":[{} {}]})", "bayt 15: ',' ya da ']' bekleniyordu"},
      {"POST", R"({"ip":"1)", "bayt 8: metin kapanmadan gövde bitti"},
      {"POST", R"({"ip":"1")", "bayt 9: nesne kapanmadan gövde bitti"},
      {"POST", R"({"ip":)", "bayt 6: değer bekleniyordu, gövde bitti"},
      {"POST", R"({"ip":'1'})", "bayt 6: geçersiz JSON değeri, beklenmeyen karakter '''"},
      {"POST", R"({"port":.5})", "bayt 8: geçersiz JSON değeri, beklenmeyen karakter '.'"},
      {"POST", R"({"port":1.})", "bayt 10: ondalık noktadan sonra rakam bekleniyordu"},
      {"POST", R"({"port":1e})", "bayt 10: üs işaretinden sonra rakam bekleniyordu"},
      // The slips a person makes: a decimal comma, a leading zero; named at the comma and the zero.
      {"POST", R"({"ip":"1","urunler":[{"pluNo":"1","fiyat":12,50}]})",
       "bayt 44: tırnaksız sayıda virgül; ondalık ayırıcı nokta olmalı"},
      {"POST", R"({"fiyat":-0,5})", "bayt 11: tırnaksız sayıda virgül; ondalık ayırıcı nokta olmalı"},
      {"POST", R"({"port":012})", "bayt 8: sayının başında sıfır olmamalı"},
      {"POST", R"({"urunler":[{"birimNo":-007}]})", "bayt 24: sayının başında sıfır olmamalı"},
      {"POST", R"({"x":[1,012]})", "bayt 8: sayının başında sıfır olmamalı"},
      // Not those: a comma after a text, a number that ended before a digit.
      {"POST", R"({"ip":"1",5})", "bayt 10: tırnak içinde anahtar bekleniyordu"},
      {"POST", R"({"port":100 1})", "bayt 12: ',' ya da '}' bekleniyordu"},
      {"POST", R"({"port":0 1})", "bayt 10: ',' ya da '}' bekleniyordu"},
      {"POST", R"({"ip":"\x"})", "bayt 7: geçersiz kaçış dizisi"},
      {"POST", R"({"ip":"\u12G4"})", "bayt 7: \\u kaçışında dört onaltılık rakam bekleniyordu"},
      {"POST", "{\"ip\":\"a\nb\"}", "bayt 8: metinde kaçışsız denetim karakteri 0x0A"},
      {"POST", std::string("{\"ip\":\"a\0b\"}", 11), "bayt 8: metinde kaçışsız NUL baytı"},
      // A number beyond a double that is not read again as one (found by the fuzzer).
      {"POST", R"({"port":1e400+1})", "bayt 8: sayı okunamayacak kadar büyük"},
      // Nesting past the limit, named where it starts: the 10,000th '[' inside the object.
      {"DELETE", "{\"x\":" + std::string(kEnDerinIcIce, '['), "bayt 10.004: iç içe değerler 10.000 düzeyi aşıyor"},
      // A leading byte order mark is skipped, and positions still count it.
      {"POST", "\xEF\xBB\xBF{} x", "gövdenin sonunda fazladan karakter (bayt 6)"},
      {"POST", "\xEF\xBB\xBF{\"ip\":1}", "ip: metin bekleniyordu, sayı geldi"},
      // Values of the wrong kind, by the field's path (its name as we spell it).
      {"POST", R"({"ip":"1","urunler":[{"pluNo":"1","fiyat":"12,50"}]})",
       R"(urunler[0].fiyat: "12,50" bir sayı değil (ondalık ayırıcı nokta olmalı))"},
      {"POST", R"({"ip":"1","urunler":[{},null,{},{"PLUNO":7}]})", "urunler[3].pluNo: metin bekleniyordu, sayı geldi"},
      {"POST", R"({"ip":"1","PORT":"4001"})", "port: sayı bekleniyordu, metin geldi"},
      {"DELETE", R"({"ip":"1","port":"4001"})", "port: sayı bekleniyordu, metin geldi"},
      {"POST", R"({"port":4001.0})", "port: 4001.0 bir tamsayı değil"},
      {"POST", R"({"port":4e3})", "port: 4e3 bir tamsayı değil"},
      {"POST", R"({"urunler":[{"birimNo":2147483648}]})",
       "urunler[0].birimNo: 2147483648 32 bit tamsayı aralığının dışında"},
      {"POST", "{\"port\":" + std::string(40, '9') + "}",
       "port: " + std::string(32, '9') + "… 32 bit tamsayı aralığının dışında"},
      {"POST", R"({"urunler":[{"etiketFormatNo":1.5}]})", "urunler[0].etiketFormatNo: 1.5 bir tamsayı değil"},
      {"POST", R"({"ip":true})", "ip: metin bekleniyordu, mantıksal değer geldi"},
      {"POST", R"({"ip":{}})", "ip: metin bekleniyordu, nesne geldi"},
      {"POST", R"({"ip":["1"]})", "ip: metin bekleniyordu, dizi geldi"},
      {"POST", R"({"urunler":{}})", "urunler: dizi bekleniyordu, nesne geldi"},
      {"POST", R"({"urunler":"a"})", "urunler: dizi bekleniyordu, metin geldi"},
      {"POST", R"({"urunler":[{},"a"]})", "urunler[1]: nesne bekleniyordu, metin geldi"},
      {"POST", R"({"urunler":[[]]})", "urunler[0]: nesne bekleniyordu, dizi geldi"},
      {"POST", R"({"urunler":[{"fiyat":true}]})", "urunler[0].fiyat: sayı bekleniyordu, mantıksal değer geldi"},
      {"POST", R"({"urunler":[{"fiyat":""}]})", R"(urunler[0].fiyat: "" bir sayı değil)"},
      {"POST", R"({"urunler":[{"fiyat":" 12.5"}]})",
       R"(urunler[0].fiyat: " 12.5" bir sayı değil (başında ve sonunda boşluk olmamalı))"},
      {"POST", R"({"urunler":[{"fiyat":"+1"}]})", R"(urunler[0].fiyat: "+1" bir sayı değil (başında + olmamalı))"},
      // Outside input: its first 32 characters, not bytes, then "…".
      {"POST", R"({"urunler":[{"fiyat":")" + std::string(40, 'x') + R"("}]})",
       "urunler[0].fiyat: \"" + std::string(32, 'x') + "…\" bir sayı değil"},
      {"POST", R"({"urunler":[{"fiyat":"şşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşş"}]})",
       R"(urunler[0].fiyat: "şşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşş…" bir sayı değil)"},
      {"POST", R"({"urunler":[{"fiyat":"şşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşş"}]})",
       R"(urunler[0].fiyat: "şşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşş" bir sayı değil)"},
      // A body of another shape, for each route.
      {"POST", "[]", R"(POST gövdesinde {"ip","port","urunler"} bekleniyor, dizi geldi)"},
      {"DELETE", "\"127.0.0.1\"", R"(DELETE gövdesinde {"ip","port"} bekleniyor, metin geldi)"},
      {"DELETE", "4001", R"(DELETE gövdesinde {"ip","port"} bekleniyor, sayı geldi)"},
      {"DELETE", "true", R"(DELETE gövdesinde {"ip","port"} bekleniyor, mantıksal değer geldi)"},
      {"DELETE", "", R"(gövde boş; DELETE gövdesinde {"ip","port"} bekleniyor)"},
      {"POST", " \r\n", R"(gövde boş; POST gövdesinde {"ip","port","urunler"} bekleniyor)"},
      // A key that fills nothing is still skipped without a word, whatever it holds.
      {"POST", R"({"x":[true,{"a":"b"}],"ip":1})", "ip: metin bekleniyordu, sayı geldi"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(testing::PrintToString(d.govde.substr(0, 80)));
    HttpIstek i = istek(d.govde);
    i.yontem = d.yontem;
    GovdeSonucu<void> sonuc;
    if (std::string_view(d.yontem) == "DELETE") {
      adresIstek kayit;
      sonuc = okuJSON(i, kayit);
    } else {
      gonderIstek kayit;
      Toplayici toplayici;
      sonuc = okuJSON(i, kayit, toplayici);
    }
    ASSERT_FALSE(sonuc.has_value());
    EXPECT_EQ(sonuc.error().durum, 400u);
    EXPECT_EQ(sonuc.error().mesaj, kGecersiz);
    EXPECT_EQ(sonuc.error().ayrinti, d.ayrinti);
  }
}

}  // namespace
}  // namespace varnik::istek
