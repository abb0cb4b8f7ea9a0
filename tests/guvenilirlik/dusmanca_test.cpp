// Hostile input over real sockets against the real program: bodies built to exhaust the
// decoder, bodies that break off, clients that trickle or idle, requests pipelined on one
// connection. Every answer must be the one the API promises, and the program must keep serving.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/ayrintisiz.hpp"
#include "tests/guvenilirlik/destek.hpp"

namespace varnik::test {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

constexpr std::size_t kGovdeSiniri = 33554432;
const std::string kGecersiz = hataGovdesi("geçersiz istek gövdesi");
const std::string kCokBuyuk = hataGovdesi("istek gövdesi çok büyük");

// The too-large answer with the reason the server saw for not reading the body.
std::string cokBuyuk(std::string_view ayrinti) {
  return "{\"basarili\":false,\"hataMesaji\":\"istek gövdesi çok büyük\",\"ayrinti\":\"" + std::string(ayrinti) + "\"}\n";
}

std::string tekrar(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

struct Dusmanca : ::testing::Test {
  void TearDown() override { EXPECT_EQ(geciciDosyalar(), std::vector<std::string>{}); }

  // The program still answers a plain request as it should.
  static void halaCalisir(Kopru& k) {
    auto y = k.istek("DELETE", "/v1/terazi/urunler", "{}");
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 400);
    EXPECT_EQ(y->govde, hataGovdesi("ip zorunlu"));
    EXPECT_TRUE(k.surec().calisiyor());
  }
};

// Bodies that the program refuses before any scale is asked.
TEST_F(Dusmanca, DecoderiZorlayanGovdeler) {
  const std::size_t milyon = 1'000'000;
  struct Durum {
    std::string ad, yontem, hedef, govde;
    int durum;
    std::string yanit;
  };
  const std::string urun = "/v1/terazi/urunler";
  const std::string onEk = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1",)";
  const std::string adressiz = R"({"ip":"","urunler":[{"pluNo":"1",)";
  const std::string ipZorunlu = hataGovdesi("ip zorunlu");
  const std::vector<Durum> durumlar = {
      // A million levels of nesting, in every shape the decoder meets.
      {"milyon dizi", "POST", urun, std::string(milyon, '['), 400, kGecersiz},
      {"milyon nesne", "POST", urun, tekrar("{\"a\":", milyon), 400, kGecersiz},
      {"milyon kapalı dizi", "POST", urun,
       "{\"x\":" + std::string(milyon, '[') + std::string(milyon, ']') + ",\"ip\":\"\"}", 400, kGecersiz},
      {"ürün içinde milyon", "POST", urun, onEk + "\"ad\":" + std::string(milyon, '[') , 400, kGecersiz},
      {"silmede milyon", "DELETE", urun, tekrar("[{\"ip\":", milyon), 400, kGecersiz},
      // Deep but within what a real client could send: skipped like any unknown key.
      {"derin ama makul", "POST", urun, "{\"x\":" + std::string(500, '[') + std::string(500, ']') + ",\"ip\":\"\"}",
       400, hataGovdesi("ip zorunlu")},
      // Invalid UTF-8, raw and through escapes, in keys and in values.
      {"anahtarda geçersiz bayt", "DELETE", urun, "{\"ip\xff\":\"127.0.0.1\"}", 400, kGecersiz},
      {"bilinmeyen anahtarda geçersiz bayt", "DELETE", urun, "{\"\xc0\xaf\":1,\"ip\":\"\"}", 400, kGecersiz},
      {"değerde yarım dizi", "DELETE", urun, "{\"ip\":\"127.0.0.1\xe2\x82\"}", 400, kGecersiz},
      {"değerde fazla uzun kodlama", "POST", urun, onEk + "\"ad\":\"\xc0\x80\"}]}", 400, kGecersiz},
      {"değerde vekil kod noktası", "POST", urun, onEk + "\"ad\":\"\xed\xa0\x80\"}]}", 400, kGecersiz},
      {"değerde aralık dışı", "POST", urun, onEk + "\"ad\":\"\xf4\x90\x80\x80\"}]}", 400, kGecersiz},
      // An escaped lone surrogate is valid JSON (read as U+FFFD): decoding gets past it
      // and validation answers.
      {"kaçışla yalnız yüksek vekil", "POST", urun, adressiz + "\"ad\":\"\\ud800\"}]}", 400, ipZorunlu},
      {"kaçışla yalnız düşük vekil", "POST", urun, adressiz + "\"ad\":\"\\udc00\"}]}", 400, ipZorunlu},
      {"kaçışla ters vekil çifti", "POST", urun, adressiz + "\"pluNo\":\"\\udc00\\ud800\"}]}", 400, ipZorunlu},
      {"anahtarda kaçışla vekil", "DELETE", urun, "{\"i\\udc00p\":1,\"ip\":\"\"}", 400, ipZorunlu},
      {"milyon yalnız vekil", "POST", urun, adressiz + "\"ad\":\"" + tekrar("\\ud83c", milyon) + "\"}]}", 400,
       ipZorunlu},
      // Numbers with thousands of digits.
      {"port binlerce basamak", "DELETE", urun, "{\"ip\":\"127.0.0.1\",\"port\":1" + std::string(5000, '0') + "}",
       400, kGecersiz},
      {"port eksi binlerce basamak", "DELETE", urun,
       "{\"ip\":\"127.0.0.1\",\"port\":-" + std::string(5000, '9') + "}", 400, kGecersiz},
      {"port binlerce basamaklı üs", "DELETE", urun,
       "{\"ip\":\"127.0.0.1\",\"port\":1e" + std::string(5000, '9') + "}", 400, kGecersiz},
      {"port sıfırlarla", "DELETE", urun, "{\"ip\":\"127.0.0.1\",\"port\":0" + std::string(5000, '0') + "}", 400,
       kGecersiz},
      {"fiyat binlerce basamak", "POST", urun, onEk + "\"fiyat\":1" + std::string(5000, '0') + "}]}", 400,
       hataGovdesi("urunler[0]: fiyat geçersiz")},
      {"fiyat metninde binlerce basamak", "POST", urun, onEk + "\"fiyat\":\"9" + std::string(5000, '9') + "\"}]}",
       400, hataGovdesi("urunler[0]: fiyat geçersiz")},
      {"fiyat üssü binlerce basamak", "POST", urun, onEk + "\"fiyat\":1e" + std::string(5000, '9') + "}]}", 400,
       hataGovdesi("urunler[0]: fiyat geçersiz")},
      {"fiyat en büyüğün hemen üstü", "POST", urun, onEk + "\"fiyat\":1.7976931348623159e308}]}", 400,
       hataGovdesi("urunler[0]: fiyat geçersiz")},
      {"bilinmeyen anahtarda dev sayı", "DELETE", urun, "{\"x\":" + std::string(100000, '7') + ",\"ip\":\"\"}", 400,
       hataGovdesi("ip zorunlu")},
      // The query of the information route.
      {"sorguda geçersiz kaçış", "GET", "/v1/terazi/bilgi?ip=%C3%28&port=1", "", 400,
       hataGovdesi("geçerli bir IPv4 adresi gerekli")},
      {"sorguda binlerce basamaklı port", "GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::string(5000, '9'),
       "", 400, hataGovdesi("port 1 ile 65535 arasında olmalı")},
      {"sorguda bozuk yüzde", "GET", "/v1/terazi/bilgi?ip=%zz&port=%", "", 400,
       hataGovdesi("ip zorunlu")},
  };
  Kopru k;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto y = k.istek(d.yontem, d.hedef, d.govde);
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, d.durum);
    EXPECT_EQ(ayrintisiz(y->govde), d.yanit);
    // A body that did not decode says why; a valid one that failed later has nothing to add.
    EXPECT_EQ(ayrintiVar(y->govde), d.yanit == kGecersiz || d.yanit == kCokBuyuk) << y->govde;
    EXPECT_EQ(y->basliklar["content-type"], "application/json; charset=utf-8");
  }
  halaCalisir(k);
}

// Long numbers that are valid prices reach the scale rounded from the double they denote.
TEST_F(Dusmanca, UzunSayilarTeraziyeDogruUlasir) {
  struct Durum {
    std::string fiyat, beklenen;
  } durumlar[] = {
      // Just above a tie in decimal, yet the double is the tie itself: to the even digit.
      {"0.125" + std::string(5000, '0') + "1", "0.12"},
      {"2.675" + std::string(5000, '0'), "2.67"},
      {"1e-" + std::string(5000, '9'), "0.00"},
      {"-1e-" + std::string(5000, '9'), "-0.00"},
      {"\"0." + std::string(5000, '0') + "5\"", "0.00"},
      {"1" + std::string(300, '0'),
       "10000000000000000525047602552044202487044685811081591549158541155118024579889081957863713750804478640437044438"
       "32883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119"
       "038967640880074652742780142494579258788820056842838115669472196386865459400540160.00"},
      {"17976931348623157" + std::string(292, '0'),
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895"
       "35143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423045832"
       "36903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00"},
  };
  TeraziSim terazi;
  Kopru k;
  std::string urunler;
  for (std::size_t i = 0; i < std::size(durumlar); ++i) {
    if (i > 0) urunler += ",";
    urunler += "{\"pluNo\":\"" + std::to_string(i + 1) + "\",\"fiyat\":" + durumlar[i].fiyat + "}";
  }
  auto y = k.istek("POST", "/v1/terazi/urunler", "{" + adresAlanlari(terazi) + ",\"urunler\":[" + urunler + "]}");
  ASSERT_TRUE(y);
  ASSERT_EQ(y->durum, 200) << y->govde;
  EXPECT_EQ(y->govde, sonucGovdesi(static_cast<int>(std::size(durumlar))));
  const auto satirlar = terazi.kayitSatirlari();
  ASSERT_EQ(satirlar.size(), 1u);
  rapidjson::Document d;
  d.Parse(satirlar[0].c_str());
  ASSERT_TRUE(d.IsObject() && d.HasMember("urunler")) << satirlar[0];
  const auto& kayitli = d["urunler"];
  ASSERT_EQ(kayitli.Size(), std::size(durumlar));
  for (std::size_t i = 0; i < std::size(durumlar); ++i) {
    EXPECT_EQ(kayitli[i]["6"].GetString(), durumlar[i].beklenen) << "ürün " << i + 1;
  }
}

// Exactly the limit is read in full; one byte more is refused and the connection ends
// after the answer, even when the client wanted to keep it.
TEST_F(Dusmanca, OtuzIkiMiBSiniri) {
  Kopru k;
  const std::string tam = "{\"ip\":\"\"}" + std::string(kGovdeSiniri - 9, ' ');
  ASSERT_EQ(tam.size(), kGovdeSiniri);
  auto y = k.istek("POST", "/v1/terazi/urunler", tam);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->govde, hataGovdesi("ip zorunlu"));

  const std::string sonraki = istekMetni("DELETE", "/v1/terazi/urunler", "{}");
  struct Bicim {
    const char* ad;
    std::string istek;
  };
  const std::string fazla = tam + " ";
  std::string parcali = "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t g = 0; g < fazla.size(); g += 1 << 20) {
    const std::size_t n = std::min<std::size_t>(1 << 20, fazla.size() - g);
    char uz[32];
    std::snprintf(uz, sizeof uz, "%zx\r\n", n);
    parcali += uz + fazla.substr(g, n) + "\r\n";
  }
  parcali += "0\r\n\r\n";
  const Bicim bicimler[] = {
      {"Content-Length", istekMetni("POST", "/v1/terazi/urunler", fazla)},
      {"chunked", parcali},
      // Refused on its announced length alone, before any of it arrives.
      {"yalnız başlık", "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 33554433\r\n\r\n"},
  };
  for (const auto& b : bicimler) {
    SCOPED_TRACE(b.ad);
    HamBaglanti c(k.port());
    ASSERT_TRUE(c.bagli());
    auto gonderim = std::async(std::launch::async, [&] { return c.gonder(b.istek) && c.gonder(sonraki); });
    auto cevap = c.yanitAl(20s);
    ASSERT_TRUE(cevap);
    EXPECT_EQ(cevap->durum, 400);
    EXPECT_EQ(cevap->govde, cokBuyuk("gövde 32 MiB sınırını aşıyor"));
    EXPECT_EQ(cevap->basliklar["connection"], "close");
    // The request sent after the refused body is never answered: the connection ends.
    auto kalan = c.oku(10s);
    EXPECT_TRUE(kalan.kapandi);
    EXPECT_EQ(kalan.bayt, "");
    gonderim.wait();
  }
  halaCalisir(k);
}

// A body that breaks off: the client has said it sends no more. The read failed while the
// body arrived, and that is answered like any other failed body read.
TEST_F(Dusmanca, YarimKalanGovde) {
  Kopru k;
  const std::string govde = R"({"ip":"127.0.0.1","urunler":[{"pluNo":"1","ad":"Yarım)";
  struct Durum {
    const char* ad;
    std::string bayt;
    const char* ayrinti;  // with what had arrived of the body
  } durumlar[] = {
      {"Content-Length", "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n" + govde,
       "gövde tamamlanmadan bağlantı kapandı (54 bayt geldi)"},
      {"chunked", "POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n100\r\n" + govde,
       "gövde tamamlanmadan bağlantı kapandı (54 bayt geldi)"},
      {"silme", "DELETE /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 50\r\n\r\n{\"ip\":",
       "gövde tamamlanmadan bağlantı kapandı (6 bayt geldi)"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    HamBaglanti c(k.port());
    ASSERT_TRUE(c.gonder(d.bayt));
    c.yazmayiKapat();
    auto y = c.yanitAl(10s);
    ASSERT_TRUE(y) << "no answer, " << (c.kapandi() ? "closed" : "still open");
    EXPECT_EQ(y->durum, 400);
    EXPECT_EQ(y->govde, cokBuyuk(d.ayrinti));
    EXPECT_TRUE(c.oku(5s).kapandi);
  }
  halaCalisir(k);
}

// Requests written back to back on one connection are answered in order, each with its own
// answer, also when some of them wait on the scale.
TEST_F(Dusmanca, ArdArdaIstekler) {
  TeraziSim terazi({"--gecikme-ms", "20"});
  Kopru k;
  struct Beklenen {
    std::string istek;
    int durum;
    std::string govde;  // empty: not compared
    bool bas = false;
  };
  std::vector<Beklenen> sira;
  std::vector<std::string> teraziyeGiden;
  for (int i = 0; i < 8; ++i) {
    const std::string plu = std::to_string(1000 + i);
    sira.push_back({istekMetni("POST", "/v1/terazi/urunler",
                               "{" + adresAlanlari(terazi) + ",\"urunler\":[{\"pluNo\":\"" + plu + "\"}]}"),
                    200, sonucGovdesi(1)});
    teraziyeGiden.push_back("2:" + plu);
    sira.push_back({istekMetni("POST", "/v1/terazi/urunler", "{\"ip\":\"127.0.0.1\",\"urunler\":[]}"), 400,
                    hataGovdesi("gönderilecek ürün listesi boş")});
    sira.push_back({istekMetni("GET", "/yok"), 404, "404 page not found\n"});
    sira.push_back({istekMetni("GET", bilgiHedefi(terazi)), 200, ""});
    teraziyeGiden.push_back("61");
    sira.push_back({istekMetni("HEAD", "/v1/terazi/bilgi?port=70000"), 400, "", true});
    sira.push_back({istekMetni("PUT", "/v1/terazi/urunler", "{}"), 405, "Method Not Allowed\n"});
    sira.push_back({istekMetni("DELETE", "/v1/terazi/urunler", "{" + adresAlanlari(terazi) + "}"), 200,
                    sonucGovdesi(0)});
    teraziyeGiden.push_back("92");
    sira.push_back({istekMetni("GET", "/v1//terazi/./bilgi?ip=1"), 301, ""});
  }
  sira.push_back({istekMetni("DELETE", "/v1/terazi/urunler", "null", "Connection: close\r\n"), 400,
                  hataGovdesi("ip zorunlu")});

  std::string hepsi;
  for (const auto& b : sira) hepsi += b.istek;
  HamBaglanti c(k.port());
  auto gonderim = std::async(std::launch::async, [&] { return c.gonder(hepsi); });
  for (std::size_t i = 0; i < sira.size(); ++i) {
    SCOPED_TRACE("istek " + std::to_string(i));
    auto y = c.yanitAl(20s, sira[i].bas);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->durum, sira[i].durum);
    if (!sira[i].govde.empty()) {
      EXPECT_EQ(y->govde, sira[i].govde);
    }
    if (sira[i].durum == 301) {
      EXPECT_EQ(y->basliklar["location"], "/v1/terazi/bilgi?ip=1");
    }
    if (sira[i].bas) {
      EXPECT_EQ(y->govde, "");
    }
  }
  EXPECT_TRUE(gonderim.get());
  const auto son = c.oku(5s);
  EXPECT_TRUE(son.kapandi);
  EXPECT_EQ(son.bayt, "");

  // The scale saw the scale requests once each, in the order they were written.
  std::vector<std::string> gorulen;
  for (const auto& satir : terazi.kayitSatirlari()) {
    rapidjson::Document d;
    d.Parse(satir.c_str());
    ASSERT_TRUE(d.IsObject()) << satir;
    std::string s = std::to_string(d["gorev"].GetInt());
    if (d.HasMember("urunler")) s += std::string(":") + d["urunler"][0]["2"].GetString();
    gorulen.push_back(s);
  }
  EXPECT_EQ(gorulen, teraziyeGiden);
}

// One client trickles its headers a byte a second, another stops in the middle of its body,
// a thousand connect and send nothing. Each is closed at its own limit while every other
// client is served as usual.
TEST_F(Dusmanca, YavasVeBostaIstemciler) {
  TeraziSim terazi;
  Kopru k;
  const pid_t pid = k.surec().pid();
  const auto iplikOnce = wineAltinda() ? std::nullopt : iplikSayisi(pid);

  std::vector<HamBaglanti> bostakiler;
  const auto bas = Saat::now();
  for (int i = 0; i < 1000; ++i) {
    bostakiler.emplace_back(k.port());
    ASSERT_TRUE(bostakiler.back().bagli()) << i;
  }
  const auto bostaAcildi = Saat::now();

  std::atomic<bool> bitti{false};
  // One header byte a second: the header limit counts from acceptance, not between bytes.
  auto damla = std::async(std::launch::async, [&] {
    const std::string baslik = "GET " + bilgiHedefi(terazi) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Yavas: " +
                               std::string(100, 'y') + "\r\n\r\n";
    HamBaglanti c(k.port());
    const auto t0 = Saat::now();
    std::optional<Saat::duration> kapanis;
    std::string gelen;
    for (std::size_t i = 0; i < baslik.size() && !kapanis && Saat::now() - t0 < 20s; ++i) {
      if (!c.gonder(baslik.substr(i, 1))) {
        kapanis = Saat::now() - t0;
        break;
      }
      auto o = c.oku(1s);
      gelen += o.bayt;
      if (o.kapandi) kapanis = Saat::now() - t0;
    }
    return std::pair{kapanis, gelen};
  });
  // Headers whole, then the body stops: the read limit of 30 seconds ends it.
  auto durgun = std::async(std::launch::async, [&] {
    HamBaglanti c(k.port());
    const auto t0 = Saat::now();
    c.gonder("POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"ip\":");
    auto o = c.oku(40s);
    return std::tuple{o.kapandi, Saat::now() - t0, o.bayt};
  });

  // Meanwhile ordinary clients, with and without the scale.
  int hizmet = 0;
  Saat::duration enUzun{};
  std::optional<long> iplikEnCok;
  while (Saat::now() - bas < 12s) {
    const auto t0 = Saat::now();
    auto y1 = k.istek("DELETE", "/v1/terazi/urunler", "{\"ip\":\"1.2.3\"}");
    auto y2 = k.istek("GET", bilgiHedefi(terazi));
    enUzun = std::max(enUzun, Saat::now() - t0);
    ASSERT_TRUE(y1 && y2);
    EXPECT_EQ(y1->govde, hataGovdesi("geçerli bir IPv4 adresi gerekli"));
    EXPECT_EQ(y2->durum, 200) << y2->govde;
    ++hizmet;
    if (!wineAltinda()) iplikEnCok = std::max(iplikEnCok.value_or(0), iplikSayisi(pid).value_or(0));
    std::this_thread::sleep_for(300ms);
  }
  bitti = true;

  // Upper bounds with room for a loaded machine. Under Wine every socket operation goes
  // through its server, which a machine short of CPU time stalls for seconds at once;
  // there the room is as large as each check allows (below the trickling loop's 20 s,
  // the stalled read's 40 s and the 10 s a held-up round would wait).
  const bool wine = wineAltinda();
  const auto damlaSiniri = wine ? 19s : 13s;
  const auto durgunSiniri = wine ? 39s : 34s;
  const auto turSiniri = wine ? 9s : 3s;

  const auto [damlaKapanis, damlaGelen] = damla.get();
  ASSERT_TRUE(damlaKapanis) << "the trickling client was never closed";
  // A limit counted between bytes would never run out here.
  EXPECT_GE(*damlaKapanis, 9s);
  EXPECT_LE(*damlaKapanis, damlaSiniri);
  EXPECT_EQ(damlaGelen, "");

  // Idle connections have the same header limit from their acceptance.
  int kapanan = 0;
  for (auto& c : bostakiler) kapanan += c.oku(bostaAcildi + 3s > Saat::now() ? 3s : 100ms).kapandi ? 1 : 0;
  EXPECT_EQ(kapanan, 1000);

  const auto [durgunKapandi, durgunSure, durgunGelen] = durgun.get();
  EXPECT_TRUE(durgunKapandi);
  EXPECT_GE(durgunSure, 29s);
  EXPECT_LE(durgunSure, durgunSiniri);
  // The read limit ends the body's read, and the failed read is answered before the
  // connection closes.
  {
    std::string akis = durgunGelen;
    auto y = yanitCoz(akis);
    ASSERT_TRUE(y) << durgunGelen;
    EXPECT_EQ(y->durum, 400);
    EXPECT_EQ(y->govde, cokBuyuk("gövde 30 saniyede tamamlanmadı (6 bayt geldi)"));
  }

  EXPECT_LT(enUzun, turSiniri) << "ordinary clients were held up";
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("[ ölçüm ] boşta 1000 bağlantı; damla kapanışı %lld ms; durgun gövde kapanışı %lld ms; "
              "%d tur hizmet, en uzun tur %lld ms",
              static_cast<long long>(ms(*damlaKapanis)), static_cast<long long>(ms(durgunSure)), hizmet,
              static_cast<long long>(ms(enUzun)));
  if (iplikOnce) std::printf("; iplik %ld -> en çok %ld", *iplikOnce, iplikEnCok.value_or(0));
  std::printf("\n");
  if (iplikOnce) {
    EXPECT_LT(iplikEnCok.value_or(0) - *iplikOnce, 50) << "idle connections must not hold threads";
  }
  halaCalisir(k);
}

}  // namespace
}  // namespace varnik::test
