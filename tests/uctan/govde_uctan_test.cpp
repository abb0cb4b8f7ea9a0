// What back offices on Windows send, end to end: bodies in the Windows charsets, with a
// byte order mark, compressed; a base address ending in "/" followed by real clients; a
// compressed bomb; the refusals as the status route shows them.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/api/sikistirma.hpp"
#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A request with exactly these headers (besides Host and Content-Length).
std::optional<Yanit> gonder(const Kopru& k, const std::string& yontem, const std::string& hedef,
                            const std::string& govde, const std::string& basliklar) {
  HamBaglanti b(k.port());
  const std::string mesaj = yontem + " " + hedef + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + basliklar +
                            "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde;
  if (!b.gonder(mesaj)) return std::nullopt;
  return b.yanitAl(120s);
}

// Field 16 (the name) of each product the scale recorded in its last send.
std::vector<std::string> kayittakiAdlar(const TeraziSim& t) {
  std::vector<std::string> adlar;
  const auto satirlar = t.kayitSatirlari();
  if (satirlar.empty()) return adlar;
  rapidjson::Document d;
  d.Parse(satirlar.back().c_str(), satirlar.back().size());
  if (!d.IsObject() || !d.HasMember("urunler")) return adlar;
  for (const auto& u : d["urunler"].GetArray()) {
    adlar.emplace_back(u.HasMember("16") ? std::string(u["16"].GetString(), u["16"].GetStringLength()) : "<yok>");
  }
  return adlar;
}

std::string gonderimGovdesi(const TeraziSim& t, const std::string& ad) {
  return "{\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(t.port()) + ",\"urunler\":[{\"pluNo\":\"1\",\"ad\":\"" + ad +
         "\"}]}";
}

TEST(GovdeUctan, KarakterKumeleriVeKodlamalarTeraziyeAynenUlasir) {
  const std::string turkce = "Kaşar Peyniri ğüşıöçİ ŞĞ";
  const std::string turkce1254 = "Ka\xFE" "ar Peyniri \xF0\xFC\xFE\xFD\xF6\xE7\xDD \xDE\xD0";
  const std::string batili = "Çörek é ÖÜ ß";
  const std::string batili1252 = "\xC7\xF6rek \xE9 \xD6\xDC \xDF";
  TeraziSim terazi;
  Kopru k;
  const struct {
    const char* ad;
    std::string govde;
    std::string basliklar;
    std::string beklenen;
  } durumlar[] = {
      {"windows-1254", gonderimGovdesi(terazi, turkce1254), "Content-Type: application/json; charset=windows-1254\r\n",
       turkce},
      {"iso-8859-9", gonderimGovdesi(terazi, turkce1254), "Content-Type: application/json;charset=\"ISO-8859-9\"\r\n",
       turkce},
      {"windows-1252", gonderimGovdesi(terazi, batili1252), "Content-Type: application/json; charset=Windows-1252\r\n",
       batili},
      {"iso-8859-1", gonderimGovdesi(terazi, batili1252), "Content-Type: text/plain; charset=iso-8859-1\r\n", batili},
      {"bom", "\xEF\xBB\xBF" + gonderimGovdesi(terazi, turkce), "Content-Type: application/json\r\n", turkce},
      {"gzip", gzipUyesi(gonderimGovdesi(terazi, turkce)), "Content-Encoding: gzip\r\n", turkce},
      {"deflate 1254", zlibBicimi(gonderimGovdesi(terazi, turkce1254)),
       "Content-Type: application/json; charset=windows-1254\r\nContent-Encoding: deflate\r\n", turkce},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    auto y = gonder(k, "POST", "/v1/terazi/urunler", d.govde, d.basliklar);
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_EQ(kayittakiAdlar(terazi), std::vector<std::string>{ansidenGecmis(d.beklenen)});
  }
}

// A list of products compressed as a back office on a slow link sends it: every product
// reaches the scale.
TEST(GovdeUctan, SikistirilmisUrunListesiTeraziyeTamUlasir) {
  TeraziSim terazi;
  Kopru k;
  constexpr int kAdet = 3000;
  std::string govde = "{\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(terazi.port()) + ",\"urunler\":[";
  std::vector<std::string> adlar;
  for (int i = 0; i < kAdet; ++i) {
    const std::string ad = "Ürün " + std::to_string(i) + " çeşit";
    adlar.push_back(ansidenGecmis(ad));
    govde += (i ? "," : "") + std::string("{\"pluNo\":\"") + std::to_string(i + 1) + "\",\"ad\":\"" + ad +
             "\",\"fiyat\":" + std::to_string(i) + ".5}";
  }
  govde += "]}";
  for (const char* kodlama : {"gzip", "deflate"}) {
    SCOPED_TRACE(kodlama);
    const std::string sikistirilmis = std::string(kodlama) == "gzip" ? gzipUyesi(govde) : zlibBicimi(govde);
    EXPECT_LT(sikistirilmis.size() * 4, govde.size());
    auto y = gonder(k, "POST", "/v1/terazi/urunler", sikistirilmis,
                    std::string("Content-Type: application/json\r\nContent-Encoding: ") + kodlama + "\r\n");
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":" + std::to_string(kAdet) + "}\n");
    EXPECT_EQ(kayittakiAdlar(terazi), adlar);
  }
}

// A small body that would open to 1 GiB: refused with the too-large answer, the scale
// never asked, and the program goes on serving.
TEST(GovdeUctan, SikistirmaBombasiReddedilir) {
  TeraziSim terazi;
  Kopru k;
  const std::string bomba = gzipUyesi(std::string(64u * 1024 * 1024, ' '));
  ASSERT_LT(bomba.size(), 100u * 1024);
  auto y = gonder(k, "POST", "/v1/terazi/urunler", bomba, "Content-Encoding: gzip\r\n");
  ASSERT_TRUE(y) << k.log();
  EXPECT_EQ(y->durum, 400);
  EXPECT_EQ(y->govde,
            "{\"basarili\":false,\"hataMesaji\":\"istek gövdesi çok büyük\",\"ayrinti\":\"gzip ile açılan gövde 32 MiB "
            "sınırını aşıyor\"}\n");
  y = gonder(k, "POST", "/v1/terazi/urunler", "{}", "Content-Encoding: br\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 415);
  EXPECT_EQ(y->basliklar["accept-encoding"], "gzip, deflate");
  EXPECT_TRUE(terazi.kayitSatirlari().empty());
  y = k.istek("DELETE", "/v1/terazi/urunler", "{\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(terazi.port()) + "}");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200);
}

std::optional<fs::path> program(std::initializer_list<const char*> yerler) {
  for (const char* y : yerler)
    if (fs::exists(y)) return fs::path(y);
  return std::nullopt;
}

// Runs a client script to its end; its exit status and what it printed.
std::pair<int, std::string> istemciCalistir(std::vector<std::string> argv) {
  const fs::path cikti = calismaKlasoru() / "istemci.txt";
  fs::remove(cikti);
  Surec s(std::move(argv), {}, cikti.string(), cikti.string());
  const auto kod = s.bekle(120s);
  return {kod.value_or(-1), dosyaOku(cikti.string())};
}

// A base address ending in "/": real clients follow the 308 with method and body, the
// 301 of a GET as before, and the scale gets the send, the clear and the query.
TEST(GovdeUctan, YonlendirilenIstekGercekIstemcilerleUlasir) {
  // The python3 of the PATH: requests is often installed for that one only.
  TeraziSim terazi;
  Kopru k;
  const auto [kod, cikti] =
      istemciCalistir({"/usr/bin/env", "python3", std::string(VARNIK_KAYNAK) + "/tests/uctan/yonlendirme_istemcisi.py",
                       std::to_string(k.port()), std::to_string(terazi.port())});
  if (kod == 3 || kod == 127) GTEST_SKIP() << "python3 ya da requests yok: " << cikti;
  EXPECT_EQ(kod, 0) << cikti << k.log();
  auto gorevler = [&] {
    std::vector<int> g;
    for (const auto& s : terazi.kayitSatirlari()) {
      rapidjson::Document d;
      d.Parse(s.c_str(), s.size());
      g.push_back(d.IsObject() && d.HasMember("gorev") ? d["gorev"].GetInt() : -1);
    }
    return g;
  };
  // The send, the clear, the redirected query and the direct one.
  EXPECT_EQ(gorevler(), (std::vector<int>{2, 92, 61, 61}));

  const auto node = program({"/usr/bin/node", "/usr/local/bin/node"});
  if (!node) GTEST_SKIP() << "node yok";
  const auto [nodeKodu, nodeCiktisi] =
      istemciCalistir({node->string(), std::string(VARNIK_KAYNAK) + "/tests/uctan/yonlendirme_istemcisi.mjs",
                       std::to_string(k.port()), std::to_string(terazi.port())});
  EXPECT_EQ(nodeKodu, 0) << nodeCiktisi;
  EXPECT_EQ(kayittakiAdlar(terazi), std::vector<std::string>{ansidenGecmis("Node Ürünü")});
}

// The refusals reach the status route with the client's address and their reason.
TEST(GovdeUctan, RetlerDurumdaGorunur) {
  Kopru k;
  ASSERT_TRUE(k.istek("DELETE", "/v1/terazi/urunler?x=1", ""));
  ASSERT_TRUE(gonder(k, "POST", "/v1/terazi/urunler", "{}", "Content-Type: application/json; charset=koi8-r\r\n"));
  auto y = k.istek("GET", "/v1/durum");
  ASSERT_TRUE(y);
  rapidjson::Document d;
  d.Parse(y->govde.c_str(), y->govde.size());
  ASSERT_TRUE(d.IsObject() && d.HasMember("sonReddedilenler")) << y->govde;
  const auto& r = d["sonReddedilenler"];
  ASSERT_EQ(r.Size(), 2u) << y->govde;
  EXPECT_STREQ(r[0]["yontem"].GetString(), "POST");
  EXPECT_EQ(r[0]["durum"].GetInt(), 415);
  EXPECT_STREQ(r[0]["hataMesaji"].GetString(), "desteklenmeyen karakter kümesi: koi8-r");
  EXPECT_STREQ(r[1]["yontem"].GetString(), "DELETE");
  EXPECT_STREQ(r[1]["yol"].GetString(), "/v1/terazi/urunler");
  EXPECT_EQ(r[1]["durum"].GetInt(), 400);
  EXPECT_STREQ(r[1]["ayrinti"].GetString(), "gövde boş; DELETE gövdesinde {\"ip\",\"port\"} bekleniyor");
  for (const auto& s : r.GetArray()) EXPECT_STREQ(s["istemci"].GetString(), "127.0.0.1");
  // The log has the first refusal at once, the second within the minute only as a count.
  EXPECT_NE(k.log().find("istek reddedildi: 400 DELETE /v1/terazi/urunler 127.0.0.1: geçersiz istek gövdesi"),
            std::string::npos)
      << k.log();
}

}  // namespace
}  // namespace varnik::test
