// End to end: HTTP → the program → the stand-in library → terazi-sim, and back.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cctype>
#include <fstream>
#include <future>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Urunler = std::vector<std::vector<std::pair<std::string, std::string>>>;

// The products of one send task as the scale recorded them: items in written order.
Urunler kayittakiUrunler(const std::string& satir) {
  rapidjson::Document d;
  d.Parse(satir.c_str(), satir.size());
  Urunler sonuc;
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("urunler")) return sonuc;
  for (const auto& u : d["urunler"].GetArray()) {
    auto& alanlar = sonuc.emplace_back();
    for (const auto& m : u.GetObject()) {
      alanlar.emplace_back(m.name.GetString(), std::string(m.value.GetString(), m.value.GetStringLength()));
    }
  }
  return sonuc;
}

int gorevKodu(const std::string& satir) {
  rapidjson::Document d;
  d.Parse(satir.c_str(), satir.size());
  return d.IsObject() && d.HasMember("gorev") ? d["gorev"].GetInt() : -1;
}

struct Uctan : ::testing::Test {
  // No file the program made for the library may outlive its operation.
  void TearDown() override {
    const fs::path gecici = programlar().geciciKlasor;
    if (!fs::exists(gecici)) return;
    for (const auto& e : fs::directory_iterator(gecici)) {
      EXPECT_EQ(e.path().filename().string().find("VARNIK_ERP_"), std::string::npos) << e.path();
    }
  }

  static std::string bilgiHedefi(const TeraziSim& t) {
    return "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(t.port());
  }
  static std::string adres(const TeraziSim& t) {
    return "\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(t.port());
  }
};

TEST_F(Uctan, UrunlerTeraziyeAlanAlanUlasir) {
  TeraziSim terazi;
  Kopru k;
  const std::string govde = "{" + adres(terazi) + R"(,"urunler":[
    {"pluNo":" 101 ","barkod":" 8690001 ","ad":"Şeftali Reçeli","fiyat":12.5,"birimNo":1,"grupNo":4,
     "etiketFormatNo":0,"rafOmruGun":30},
    {"PLUNO":"102","indeksNo":"9","ad":"Kaşar Peyniri ğüşıöçİ","fiyat":"7","barkodFormatNo":3,"etiketFlag":" 31 "},
    {"pluNo":"103","ad":"Su","fiyat":null,"etiketFormatNo":null,"rafOmruGun":0},
    {"pluNo":"104","birimNo":2,"etiketFormatNo":7,"barkodFormatNo":0},
    {"pluNo":"105","barkodFormatNo":0}]})";
  auto y = k.istek("POST", "/v1/terazi/urunler", govde);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200) << y->govde << k.log();
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":5}\n");
  EXPECT_EQ(y->basliklar["content-type"], "application/json; charset=utf-8");

  const auto satirlar = terazi.kayitSatirlari();
  ASSERT_EQ(satirlar.size(), 1u);
  EXPECT_EQ(gorevKodu(satirlar[0]), 2);
  const Urunler beklenen = {
      {{"2", "101"}, {"4", "101"}, {"3", " 8690001 "}, {"5", "1"}, {"6", "12.50"}, {"9", "0"}, {"10", "2"},
       {"11", "28"}, {"15", "4"}, {"16", ansidenGecmis("Şeftali Reçeli")}, {"33", "30"}},
      {{"2", "102"}, {"4", "9"}, {"3", ""}, {"5", "3"}, {"6", "7.00"}, {"9", "1"}, {"10", "3"}, {"11", "31"},
       {"15", "0"}, {"16", ansidenGecmis("Kaşar Peyniri ğüşıöçİ")}},
      {{"2", "103"}, {"4", "103"}, {"3", ""}, {"5", "3"}, {"6", "0.00"}, {"9", "1"}, {"10", "1"}, {"11", "27"},
       {"15", "0"}, {"16", "Su"}},
      // A format number given is written as it is, 0 included, whatever the unit's default.
      {{"2", "104"}, {"4", "104"}, {"3", ""}, {"5", "2"}, {"6", "0.00"}, {"9", "7"}, {"10", "0"}, {"11", "28"},
       {"15", "0"}, {"16", ""}},
      {{"2", "105"}, {"4", "105"}, {"3", ""}, {"5", "3"}, {"6", "0.00"}, {"9", "1"}, {"10", "0"}, {"11", "27"},
       {"15", "0"}, {"16", ""}},
  };
  EXPECT_EQ(kayittakiUrunler(satirlar[0]), beklenen) << satirlar[0];
}

TEST_F(Uctan, BilgiDosyasiKodlamalari) {
  const std::string metin = "INF\t0\tŞube Terazisi\t 2.1 \r\nikinci satır\r\n";
  // The same text as the scale may send it: UTF-8, UTF-8 with a byte-order mark, and
  // (where the program's code page is Turkish) single-byte ANSI.
  std::vector<std::pair<std::string, std::string>> durumlar = {{"utf8", metin}, {"bom", "\xEF\xBB\xBF" + metin}};
  const char* cp = std::getenv("VARNIK_LC_ALL");
  if (cp != nullptr && std::string(cp).starts_with("tr_TR")) {
    durumlar.push_back({"ansi", "INF\t0\t\xDE" "ube Terazisi\t 2.1 \r\nikinci sat\xFDr\r\n"});
  }
  for (const auto& [ad, bayt] : durumlar) {
    const fs::path dosya = calismaKlasoru() / (ad + ".bilgi");
    std::ofstream(dosya, std::ios::binary) << bayt;
    TeraziSim terazi({"--bilgi", dosya.string()});
    Kopru k;
    auto y = k.istek("GET", bilgiHedefi(terazi));
    ASSERT_TRUE(y) << ad;
    EXPECT_EQ(y->durum, 200) << ad << y->govde;
    EXPECT_EQ(y->govde, "{\"basarili\":true,\"ozet\":\"Şube Terazisi | 2.1\",\"hamMetin\":\"INF\\t0\\tŞube "
                        "Terazisi\\t 2.1 \\r\\nikinci satır\\r\\n\"}\n")
        << ad;
    EXPECT_EQ(gorevKodu(terazi.kayitSatirlari().at(0)), 61);
  }
}

TEST_F(Uctan, BosBilgiYanitiVeHEAD) {
  const fs::path dosya = calismaKlasoru() / "bos.bilgi";
  std::ofstream(dosya, std::ios::binary).flush();
  TeraziSim terazi({"--bilgi", dosya.string()});
  Kopru k;
  auto y = k.istek("GET", bilgiHedefi(terazi));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 502);
  EXPECT_EQ(y->govde, "{\"basarili\":false,\"hataMesaji\":\"Terazi yanıt vermedi.\"}\n");
  y = k.istek("HEAD", bilgiHedefi(terazi));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 502);
  EXPECT_EQ(y->govde, "");
  EXPECT_EQ(terazi.kayitSatirlari().size(), 2u);  // HEAD queried the scale too
}

TEST_F(Uctan, TumunuSil) {
  TeraziSim terazi;
  Kopru k;
  auto y = k.istek("DELETE", "/v1/terazi/urunler", "{" + adres(terazi) + "}");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200) << y->govde;
  EXPECT_EQ(y->govde, "{\"basarili\":true,\"islenenKayitSayisi\":0}\n");
  EXPECT_EQ(gorevKodu(terazi.kayitSatirlari().at(0)), 92);
}

TEST_F(Uctan, TeraziHatasiLoglanirVe502) {
  TeraziSim terazi({"--hata", "3:10061"});
  Kopru k;
  auto y = k.istek("POST", "/v1/terazi/urunler", "{" + adres(terazi) + R"(,"urunler":[{"pluNo":"1"}]})");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 502);
  EXPECT_EQ(y->govde, "{\"basarili\":false,\"hataMesaji\":\"TE_DATA_SEND (sistem hata kodu: 10061)\","
                      "\"islenenKayitSayisi\":0}\n");
  const std::string satir = "varnik gönderim başarısız 127.0.0.1:" + std::to_string(terazi.port()) +
                            ": TE_DATA_SEND (sistem hata kodu: 10061)\n";
  EXPECT_NE(k.log().find(satir), std::string::npos) << k.log();
  // A failed clear is answered the same way but not logged.
  y = k.istek("DELETE", "/v1/terazi/urunler", "{" + adres(terazi) + "}");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 502);
  EXPECT_EQ(k.log().find("gönderim başarısız", k.log().find(satir) + satir.size()), std::string::npos);
}

// A product number the client made 30 MiB long, with a NUL byte the library cannot take:
// the answer and the status route quote only its beginning.
TEST_F(Uctan, UzunUrunNumarasiMesajdaKisaKalir) {
  TeraziSim terazi;
  Kopru k;
  std::string plu(30 * 1024 * 1024, '7');
  plu[plu.size() / 2] = '\0';
  const std::string kacisli = std::string(plu.substr(0, plu.size() / 2)) + "\\u0000" + plu.substr(plu.size() / 2 + 1);
  auto y = k.istek("POST", "/v1/terazi/urunler", "{" + adres(terazi) + R"(,"urunler":[{"pluNo":")" + kacisli + "\"}]}");
  ASSERT_TRUE(y);
  EXPECT_GE(y->durum, 500);
  EXPECT_LT(y->govde.size(), 300u) << y->govde.substr(0, 300);
  EXPECT_NE(y->govde.find(std::string(64, '7') + "…"), std::string::npos) << y->govde;
  EXPECT_EQ(y->govde.find(std::string(65, '7')), std::string::npos);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(k.istek("POST", "/v1/terazi/urunler", "{" + adres(terazi) + R"(,"urunler":[{"pluNo":")" + kacisli + "\"}]}"));
  auto durum = k.istek("GET", "/v1/durum");
  ASSERT_TRUE(durum);
  EXPECT_EQ(durum->durum, 200);
  EXPECT_LT(durum->govde.size(), 16u * 1024) << durum->govde.size();
  EXPECT_TRUE(terazi.kayitSatirlari().empty());
}

TEST_F(Uctan, KutuphaneHatalari) {
  struct Durum {
    std::string anahtar, deger;
    int durum;
    std::string govde;
  } durumlar[] = {
      {"SDLSYNC_SIM_BAGLAN_HATA", "0", 502,
       "{\"basarili\":false,\"hataMesaji\":\"Bağlantı kurulamadı\",\"islenenKayitSayisi\":0}\n"},
      {"SDLSYNC_SIM_GOREV_HATA", "0", 503,
       "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: görev oluşturulamadı: bilinmeyen hata\"}\n"},
      {"SDLSYNC_SIM_ALAN_HATA", "16:ad fazla uzun", 502,
       "{\"basarili\":false,\"hataMesaji\":\"7: alan 16 yazılamadı: ad fazla uzun\",\"islenenKayitSayisi\":0}\n"},
  };
  TeraziSim terazi;
  for (const auto& d : durumlar) {
    Kopru k(Ortam{{d.anahtar, d.deger}});
    auto y = k.istek("POST", "/v1/terazi/urunler", "{" + adres(terazi) + R"(,"urunler":[{"pluNo":"7"}]})");
    ASSERT_TRUE(y) << d.anahtar << "\n" << k.log();
    EXPECT_EQ(y->durum, d.durum) << d.anahtar;
    EXPECT_EQ(y->govde, d.govde) << d.anahtar;
  }
  EXPECT_TRUE(terazi.kayitSatirlari().empty());
}

// The temporary folder replaced by a plain file for as long as this lives: natively
// through TMPDIR, under Wine in the prefix itself (Wine takes TMP and TEMP from the
// prefix's registry, not from the environment it is started with), the folder put back
// afterwards.
class DosyaOlanGeciciKlasor {
 public:
  DosyaOlanGeciciKlasor() {
    const Programlar p = programlar();
    if (p.wine()) {
      yol_ = p.geciciKlasor;
      yedek_ = yol_;
      yedek_ += ".varnik-yedek";
      fs::remove_all(yedek_);
      fs::rename(yol_, yedek_);
    } else {
      yol_ = calismaKlasoru() / "geçici-ş.txt";
      ortam_["TMPDIR"] = yol_.string();
    }
    std::ofstream(yol_) << "klasör değil\n";
  }
  ~DosyaOlanGeciciKlasor() {
    std::error_code e;
    fs::remove(yol_, e);
    if (!yedek_.empty()) fs::rename(yedek_, yol_, e);
  }
  DosyaOlanGeciciKlasor(const DosyaOlanGeciciKlasor&) = delete;
  DosyaOlanGeciciKlasor& operator=(const DosyaOlanGeciciKlasor&) = delete;

  const Ortam& ortam() const { return ortam_; }
  // The file's name as the program names it: natively its path; under Wine the prefix's
  // Windows path of it ends in "\Temp".
  bool adiDogru(const std::string& ad) const {
    if (yedek_.empty()) return ad == yol_.string();
    return ad.size() > 5 && ad.compare(ad.size() - 5, 5, "\\Temp") == 0 && ad.find(":\\") == 1;
  }

 private:
  fs::path yol_, yedek_;
  Ortam ortam_;
};

// Whether the bytes are UTF-8 and hold no U+FFFD, the JSON writer's stand-in for bytes
// that were not.
bool temizUtf8(const std::string& s) {
  if (s.find("\xEF\xBF\xBD") != std::string::npos) return false;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t j = 1; j < n; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A temporary folder that is a plain file: each operation answers with the file's name
// and the system's own reason, UTF-8 whatever the code page (the C++ library's text is
// in the ANSI code page and the user's language on Windows, and names no file).
TEST_F(Uctan, GeciciKlasorDosyaIse) {
  const DosyaOlanGeciciKlasor gecici;
  Kopru k(gecici.ortam());
  ASSERT_TRUE(k.surec().calisiyor()) << k.log();
  const std::string adres = "\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(bosPort());
  struct Durum {
    std::string yontem, hedef, govde;
    int durum;
    std::string onek, dosyaOneki;
  } durumlar[] = {
      {"GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=9", "", 503, "servis hazır değil: ", "VARNIK_ERP_INF_"},
      {"DELETE", "/v1/terazi/urunler", "{" + adres + "}", 503, "servis hazır değil: ", "VARNIK_ERP_CLR_"},
      {"POST", "/v1/terazi/urunler", "{" + adres + R"(,"urunler":[{"pluNo":"7"}]})", 502, "",
       "VARNIK_ERP_PAKET_"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.yontem);
    auto y = k.istek(d.yontem, d.hedef, d.govde);
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, d.durum) << y->govde;
    EXPECT_TRUE(temizUtf8(y->govde)) << y->govde;
    rapidjson::Document j;
    j.Parse(y->govde.c_str(), y->govde.size());
    ASSERT_TRUE(j.IsObject() && j.HasMember("hataMesaji")) << y->govde;
    const std::string mesaj(j["hataMesaji"].GetString(), j["hataMesaji"].GetStringLength());
    // "<prefix>open <file><separator><pattern><digits>.txt: <system text>"
    ASSERT_EQ(mesaj.rfind(d.onek + "open ", 0), 0u) << mesaj;
    const auto ad = mesaj.find(d.dosyaOneki);
    ASSERT_NE(ad, std::string::npos) << mesaj;
    const std::size_t klasorBasi = d.onek.size() + 5;
    EXPECT_TRUE(gecici.adiDogru(mesaj.substr(klasorBasi, ad - 1 - klasorBasi))) << mesaj;
    std::size_t i = ad + d.dosyaOneki.size();
    const std::size_t rakamlar = i;
    while (i < mesaj.size() && std::isdigit(static_cast<unsigned char>(mesaj[i]))) ++i;
    EXPECT_GT(i, rakamlar) << mesaj;
    ASSERT_EQ(mesaj.compare(i, 6, ".txt: "), 0) << mesaj;
    const std::string neden = mesaj.substr(i + 6);
    EXPECT_FALSE(neden.empty()) << mesaj;
    if (programlar().wine()) {
      // The message table's text, not the C++ library's.
      EXPECT_NE(neden, "Not a directory") << mesaj;
      EXPECT_EQ(neden.find("winapi error #"), std::string::npos) << mesaj;
    } else {
      EXPECT_EQ(neden, "Not a directory") << mesaj;
    }
  }
  EXPECT_EQ(k.durdur(), 0) << k.log();
}

TEST_F(Uctan, KapaliTeraziyeBaglanilamaz) {
  const int port = bosPort();  // nothing listens there
  Kopru k;
  auto y = k.istek("GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(port));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 502);
  EXPECT_NE(y->govde.find("\"hataMesaji\":\"TE_DATA_SEND (sistem hata kodu: "), std::string::npos) << y->govde;
}

TEST_F(Uctan, IkiIstekAyniAnda) {
  TeraziSim terazi({"--gecikme-ms", "300"});
  Kopru k;
  auto a = std::async(std::launch::async, [&] { return k.istek("GET", bilgiHedefi(terazi)); });
  auto b = std::async(std::launch::async, [&] {
    return k.istek("POST", "/v1/terazi/urunler", "{" + adres(terazi) + R"(,"urunler":[{"pluNo":"5"}]})");
  });
  auto ya = a.get();
  auto yb = b.get();
  ASSERT_TRUE(ya && yb);
  EXPECT_EQ(ya->durum, 200) << ya->govde;
  EXPECT_EQ(yb->durum, 200) << yb->govde;
  EXPECT_EQ(yb->govde, "{\"basarili\":true,\"islenenKayitSayisi\":1}\n");
  EXPECT_EQ(terazi.kayitSatirlari().size(), 2u);
}

TEST_F(Uctan, YanitVermeyenTeraziSureDolumu) {
  if (std::getenv("VARNIK_WIN32_BIN") != nullptr) GTEST_SKIP() << "runs in real time once, natively";
  TeraziSim terazi({"--sessiz"});
  Kopru k;
  const auto bas = std::chrono::steady_clock::now();
  auto y = k.istek("GET", bilgiHedefi(terazi));
  const auto gecen = std::chrono::steady_clock::now() - bas;
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 503);
  EXPECT_EQ(y->govde, "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: context deadline exceeded\"}\n");
  EXPECT_GE(gecen, 60s);
}

}  // namespace
}  // namespace varnik::test
