// Stored deliveries end to end: a send accepted while the scale is off, the bridge killed
// and started again, the scale switched on, the products arriving whole and in order;
// and a store the program cannot use, while synchronous requests go on.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "tests/api/sikistirma.hpp"
#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The PLU number and name of each product of one recorded send.
std::vector<std::pair<std::string, std::string>> gonderilenler(const std::string& satir) {
  rapidjson::Document d;
  d.Parse(satir.c_str(), satir.size());
  std::vector<std::pair<std::string, std::string>> sonuc;
  if (d.HasParseError() || !d.IsObject() || !d.HasMember("urunler")) return sonuc;
  for (const auto& u : d["urunler"].GetArray()) {
    const auto ad = u.HasMember("16") ? std::string(u["16"].GetString(), u["16"].GetStringLength()) : "";
    sonuc.emplace_back(u["2"].GetString(), ad);
  }
  return sonuc;
}

std::optional<Yanit> basliklaIstek(int port, const std::string& yontem, const std::string& hedef,
                                   const std::string& govde, const std::string& basliklar) {
  HamBaglanti b(port);
  if (!b.bagli() || !b.gonder(istekMetni(yontem, hedef, govde, basliklar))) return std::nullopt;
  return b.yanitAl(30s);
}

std::string alan(const std::string& json, const std::string& anahtar) {
  rapidjson::Document d;
  d.Parse(json.c_str(), json.size());
  if (d.HasParseError() || !d.IsObject() || !d.HasMember(anahtar.c_str())) return {};
  const auto& v = d[anahtar.c_str()];
  if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
  if (v.IsInt64()) return std::to_string(v.GetInt64());
  return {};
}

struct TeslimUctan : ::testing::Test {
  fs::path veri = calismaKlasoru() / "veri";
  void SetUp() override {
    fs::remove_all(veri);
    fs::create_directories(veri);
  }
  Ortam ortam() const {
    Ortam o{{"VARNIK_VERI", veri.string()}};
    // The Windows program sees the folder through Wine's drive for the root.
    if (programlar().wine()) o["VARNIK_VERI"] = "Z:" + veri.string();
    return o;
  }
};

std::string gonderGovdesi(int port, const std::vector<std::pair<std::string, std::string>>& urunler) {
  std::string g = R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[)";
  for (std::size_t i = 0; i < urunler.size(); ++i) {
    if (i) g += ",";
    g += R"({"pluNo":")" + urunler[i].first + R"(","ad":")" + urunler[i].second + R"(","fiyat":1.5})";
  }
  return g + "]}";
}

TEST_F(TeslimUctan, KapaliTeraziyeKabulOldurulenKopruYenidenBaslayincaTeslimEder) {
  const int teraziPortu = bosPort();  // nothing listens there yet: the scale is off
  const std::vector<std::pair<std::string, std::string>> birinci = {{"11", "Şeftali Reçeli"}, {"12", "Kaşar ığdır"}};
  const std::vector<std::pair<std::string, std::string>> ikinci = {{"21", "Çay"}};
  std::string no1, no2;
  {
    Kopru k(ortam());
    auto y1 = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, birinci),
                            "Prefer: respond-async\r\nIdempotency-Key: gece-1\r\n");
    ASSERT_TRUE(y1) << k.log();
    ASSERT_EQ(y1->durum, 202) << y1->govde << k.log();
    EXPECT_EQ(y1->basliklar["preference-applied"], "respond-async");
    no1 = alan(y1->govde, "isNo");
    EXPECT_EQ(y1->basliklar["location"], "/v1/isler/" + no1);
    auto y2 = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, ikinci),
                            "prefer: RESPOND-ASYNC\r\n");
    ASSERT_TRUE(y2);
    ASSERT_EQ(y2->durum, 202) << y2->govde;
    no2 = alan(y2->govde, "isNo");
    EXPECT_LT(no1, no2);
    // The first try has failed at the switched-off scale; the later job waits behind it.
    ASSERT_TRUE(bekleKadar([&] {
      auto is = k.istek("GET", "/v1/isler/" + no1);
      return is && alan(is->govde, "denemeSayisi") >= "1" && alan(is->govde, "durum") == "bekliyor";
    }, 60s)) << k.log();
    auto is2 = k.istek("GET", "/v1/isler/" + no2);
    ASSERT_TRUE(is2);
    EXPECT_EQ(alan(is2->govde, "denemeSayisi"), "0") << is2->govde;
    auto d = k.istek("GET", "/v1/durum");
    ASSERT_TRUE(d);
    EXPECT_NE(d->govde.find(R"("teslimler":{"bekleyen":2,)"), std::string::npos) << d->govde;
    // A hard kill: no orderly stop.
    k.surec().sinyal(SIGKILL);
    ASSERT_TRUE(k.surec().bekle(30s));
  }

  TeraziSim terazi({"--port", std::to_string(teraziPortu)});
  ASSERT_EQ(terazi.port(), teraziPortu);
  Kopru k(ortam());
  // An answer from the scale brings the waiting jobs forward.
  auto b = k.istek("GET", "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(teraziPortu));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->durum, 200) << b->govde;
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", "/v1/isler/" + no2);
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 120s)) << k.log();
  auto is1 = k.istek("GET", "/v1/isler/" + no1);
  ASSERT_TRUE(is1);
  EXPECT_EQ(alan(is1->govde, "durum"), "tamamlandi") << is1->govde;
  EXPECT_NE(is1->govde.find(R"("sonuc":{"durum":200,"islenenKayitSayisi":2})"), std::string::npos) << is1->govde;

  std::vector<std::vector<std::pair<std::string, std::string>>> gelen;
  for (const auto& s : terazi.kayitSatirlari()) {
    if (auto g = gonderilenler(s); !g.empty()) gelen.push_back(g);
  }
  auto beklenen = [](std::vector<std::pair<std::string, std::string>> u) {
    for (auto& [no, ad] : u) ad = ansidenGecmis(ad);
    return u;
  };
  EXPECT_EQ(gelen, (std::vector<std::vector<std::pair<std::string, std::string>>>{beklenen(birinci), beklenen(ikinci)}));

  // The same key within the job's lifetime finds the job, delivered, and stores nothing.
  auto tekrar = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, birinci),
                              "Prefer: respond-async\r\nIdempotency-Key: gece-1\r\n");
  ASSERT_TRUE(tekrar);
  EXPECT_EQ(tekrar->durum, 202);
  EXPECT_EQ(alan(tekrar->govde, "isNo"), no1);
  EXPECT_EQ(alan(tekrar->govde, "durum"), "tamamlandi");
}

// A body a Windows program sent compressed and in its code page is kept as the text it
// was read as: the delivery, which no longer has the request's headers, gets every letter.
TEST_F(TeslimUctan, SikistirilmisVeKodSayfasindakiGovdeAynenTeslimEdilir) {
  TeraziSim terazi;
  Kopru k(ortam());
  const std::string turkce = "Kaşar Peyniri ğüşıöçİ ŞĞ";
  const std::string turkce1254 = "Ka\xFE" "ar Peyniri \xF0\xFC\xFE\xFD\xF6\xE7\xDD \xDE\xD0";
  const std::string govde = zlibBicimi(gonderGovdesi(terazi.port(), {{"31", turkce1254}}));
  HamBaglanti b(k.port());
  ASSERT_TRUE(b.gonder("POST /v1/terazi/urunler HTTP/1.1\r\nHost: 127.0.0.1\r\nPrefer: respond-async\r\n"
                       "Content-Type: application/json; charset=windows-1254\r\nContent-Encoding: deflate\r\n"
                       "Content-Length: " + std::to_string(govde.size()) + "\r\n\r\n" + govde));
  auto y = b.yanitAl(30s);
  ASSERT_TRUE(y) << k.log();
  ASSERT_EQ(y->durum, 202) << y->govde;
  const std::string no = alan(y->govde, "isNo");
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", "/v1/isler/" + no);
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 60s)) << k.log();
  std::vector<std::vector<std::pair<std::string, std::string>>> gelen;
  for (const auto& satir : terazi.kayitSatirlari()) {
    if (auto g = gonderilenler(satir); !g.empty()) gelen.push_back(g);
  }
  EXPECT_EQ(gelen, (std::vector<std::vector<std::pair<std::string, std::string>>>{{{"31", ansidenGecmis(turkce)}}}));
}

// One digit of a price changed inside the file while the bridge was stopped: that job
// fails with its reason and a line in the log, the scale never gets the changed price,
// and the scale's next job is delivered.
TEST_F(TeslimUctan, DosyadaBozulanGovdeTeslimEdilmezSonrakiIsGider) {
  const int teraziPortu = bosPort();
  auto govde = [&](const char* plu, const char* fiyat) {
    return R"({"ip":"127.0.0.1","port":)" + std::to_string(teraziPortu) + R"(,"urunler":[{"pluNo":")" + plu +
           R"(","ad":"Su","fiyat":)" + fiyat + "}]}";
  };
  std::string bozulan, sonraki;
  {
    Kopru k(ortam());
    auto a = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde("41", "111.11"), "Prefer: respond-async\r\n");
    auto b = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde("42", "22.22"), "Prefer: respond-async\r\n");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->durum, 202) << a->govde;
    ASSERT_EQ(b->durum, 202) << b->govde;
    bozulan = alan(a->govde, "isNo");
    sonraki = alan(b->govde, "isNo");
    // An orderly stop folds the log into the file, where the body is then changed.
    ASSERT_TRUE(k.durdur());
  }
  std::string icerik;
  {
    std::ifstream f(veri / "varnik_teslim.db", std::ios::binary);
    icerik.assign(std::istreambuf_iterator<char>(f), {});
  }
  const auto yer = icerik.find("111.11");
  ASSERT_NE(yer, std::string::npos);
  icerik[yer] = '9';
  {
    std::ofstream(veri / "varnik_teslim.db", std::ios::binary | std::ios::trunc) << icerik;
  }

  TeraziSim terazi({"--port", std::to_string(teraziPortu)});
  Kopru k(ortam());
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", "/v1/isler/" + sonraki);
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 120s)) << k.log();
  auto is = k.istek("GET", "/v1/isler/" + bozulan);
  ASSERT_TRUE(is);
  EXPECT_EQ(alan(is->govde, "durum"), "basarisiz") << is->govde;
  EXPECT_NE(is->govde.find(R"("hataMesaji":"teslim deposunda bozuk gövde")"), std::string::npos) << is->govde;
  EXPECT_NE(k.log().find("deposunda bozuk gövde"), std::string::npos) << k.log();
  std::vector<std::string> gelen;
  for (const auto& satir : terazi.kayitSatirlari()) {
    for (const auto& [plu, ad] : gonderilenler(satir)) gelen.push_back(plu);
  }
  EXPECT_EQ(gelen, std::vector<std::string>{"42"}) << "only the sound job reached the scale";
}

// A data folder that is not there yet is made, with its parents, at the first job.
TEST_F(TeslimUctan, OlmayanVeriKlasoruYapilir) {
  TeraziSim terazi;
  const fs::path derin = veri / "yeni" / "klasor";
  Ortam o = ortam();
  o["VARNIK_VERI"] = (programlar().wine() ? "Z:" : "") + derin.string();
  Kopru k(o);
  auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), {{"1", "Su"}}),
                         "Prefer: respond-async\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 202) << y->govde << k.log();
  EXPECT_TRUE(fs::exists(derin / "varnik_teslim.db"));
  EXPECT_NE(k.log().find("teslim deposu klasörü oluşturuldu"), std::string::npos) << k.log();
}

// A second bridge on the same folder finds the store held: 503, what waits unknown. Once
// the first has stopped, its next request takes the store up, without a restart.
TEST_F(TeslimUctan, BaskaKopruDurunacaDepoYenidenBaslatmadanAlinir) {
  const int teraziPortu = bosPort();  // off: the first bridge's job stays waiting
  auto ilk = std::make_unique<Kopru>(ortam());
  auto a = basliklaIstek(ilk->port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, {{"1", "Su"}}),
                         "Prefer: respond-async\r\n");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->durum, 202) << a->govde;

  Kopru ikinci(ortam());
  auto red = basliklaIstek(ikinci.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, {{"2", "Su"}}),
                           "Prefer: respond-async\r\n");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->durum, 503) << red->govde;
  auto d = ikinci.istek("GET", "/v1/durum");
  ASSERT_TRUE(d);
  EXPECT_NE(d->govde.find(R"("teslimler":{"bekleyen":null,)"), std::string::npos) << d->govde;

  ASSERT_TRUE(ilk->durdur());
  ilk.reset();
  auto y = basliklaIstek(ikinci.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(teraziPortu, {{"3", "Su"}}),
                         "Prefer: respond-async\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 202) << y->govde << ikinci.log();
  EXPECT_GT(alan(y->govde, "isNo"), alan(a->govde, "isNo"));
  auto d2 = ikinci.istek("GET", "/v1/durum");
  ASSERT_TRUE(d2);
  EXPECT_NE(d2->govde.find(R"("teslimler":{"bekleyen":2,)"), std::string::npos) << d2->govde;

  // The jobs the store kept are the second bridge's to deliver now, the first one's too,
  // in their order, once the scale is on.
  TeraziSim terazi({"--port", std::to_string(teraziPortu)});
  ASSERT_TRUE(bekleKadar([&] {
    auto is = ikinci.istek("GET", "/v1/isler/" + alan(y->govde, "isNo"));
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 120s)) << ikinci.log();
  auto is = ikinci.istek("GET", "/v1/isler/" + alan(a->govde, "isNo"));
  ASSERT_TRUE(is);
  EXPECT_EQ(alan(is->govde, "durum"), "tamamlandi") << is->govde;
  std::vector<std::string> gelen;
  for (const auto& satir : terazi.kayitSatirlari()) {
    for (const auto& [plu, ad] : gonderilenler(satir)) gelen.push_back(plu);
  }
  EXPECT_EQ(gelen, (std::vector<std::string>{"1", "3"}));
}

// Behind a scale that accepts and never answers, with three stored jobs, each synchronous
// send to a healthy scale waits for at most one small try, and each is answered 200.
TEST_F(TeslimUctan, SessizTeraziEszamanliIstekleriBekletmez) {
  TeraziSim sessiz({"--sessiz"});
  TeraziSim saglam;
  Kopru k(ortam());
  std::string ilk;
  for (int i = 0; i < 3; ++i) {
    auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler",
                           gonderGovdesi(sessiz.port(), {{std::to_string(i + 1), "Su"}}), "Prefer: respond-async\r\n");
    ASSERT_TRUE(y);
    ASSERT_EQ(y->durum, 202) << y->govde;
    if (i == 0) ilk = alan(y->govde, "isNo");
  }
  std::chrono::milliseconds enUzun{0};
  for (int i = 0; i < 6; ++i) {
    const auto bas = std::chrono::steady_clock::now();
    auto y = k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(saglam.port(), {{"7", "Çay"}}));
    const auto sure = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - bas);
    ASSERT_TRUE(y) << k.log();
    EXPECT_EQ(y->durum, 200) << y->govde;
    enUzun = std::max(enUzun, sure);
    std::this_thread::sleep_for(3s);
  }
  EXPECT_LE(enUzun, 12s) << "a caller waited behind more than one try of the silent scale";
  auto is = k.istek("GET", "/v1/isler/" + ilk);
  ASSERT_TRUE(is);
  const std::string durum = alan(is->govde, "durum");
  EXPECT_TRUE(durum == "bekliyor" || durum == "calisiyor") << is->govde;
  EXPECT_NE(alan(is->govde, "denemeSayisi"), "0") << "the silent scale was never tried: " << is->govde;
}

// A backlog for one scale does not hold another scale's one job: the scales take turns.
TEST_F(TeslimUctan, YogunTeraziDigerininIsiniBekletmez) {
  TeraziSim yogun({"--gecikme-ms", "20"});
  TeraziSim diger;
  Kopru k(ortam());
  constexpr int kYigin = 100;
  for (int i = 0; i < kYigin; ++i) {
    auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler",
                           gonderGovdesi(yogun.port(), {{std::to_string(i + 1), "Su"}}), "Prefer: respond-async\r\n");
    ASSERT_TRUE(y);
    ASSERT_EQ(y->durum, 202) << y->govde;
  }
  auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(diger.port(), {{"9", "Tuz"}}),
                         "Prefer: respond-async\r\n");
  ASSERT_TRUE(y);
  const std::string no = alan(y->govde, "isNo");
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", "/v1/isler/" + no);
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 60s)) << k.log();
  // Most of the backlog is still there when the other scale's job has gone.
  auto liste = k.istek("GET", "/v1/isler?durum=bekliyor&limit=500&terazi=127.0.0.1:" + std::to_string(yogun.port()));
  ASSERT_TRUE(liste);
  std::size_t bekleyen = 0;
  for (auto yer = liste->govde.find("isNo"); yer != std::string::npos; yer = liste->govde.find("isNo", yer + 1)) ++bekleyen;
  EXPECT_GE(bekleyen, static_cast<std::size_t>(kYigin / 2)) << liste->govde;
}

// A job whose pack the library refuses for its data ends at its first try, with its
// message and one log line; the scale's next job goes, and so does a caller's own send.
TEST_F(TeslimUctan, ReddedilenPaketHemenBitirSonrakilerGider) {
  TeraziSim terazi;
  Ortam o = ortam();
  o["SDLSYNC_SIM_ALAN_HATA"] = "33:raf omru reddedildi";  // only a product with a shelf life writes item 33
  Kopru k(o);
  const std::string reddedilen = R"({"ip":"127.0.0.1","port":)" + std::to_string(terazi.port()) +
                                 R"(,"urunler":[{"pluNo":"P1","ad":"Süt","rafOmruGun":5}]})";
  auto y1 = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", reddedilen, "Prefer: respond-async\r\n");
  auto y2 = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), {{"2", "Ayran"}}),
                          "Prefer: respond-async\r\n");
  ASSERT_TRUE(y1 && y2);
  ASSERT_EQ(y1->durum, 202) << y1->govde;
  ASSERT_EQ(y2->durum, 202) << y2->govde;
  const std::string no1 = alan(y1->govde, "isNo"), no2 = alan(y2->govde, "isNo");
  ASSERT_TRUE(bekleKadar([&] {
    auto is = k.istek("GET", "/v1/isler/" + no2);
    return is && alan(is->govde, "durum") == "tamamlandi";
  }, 60s)) << k.log();
  auto is1 = k.istek("GET", "/v1/isler/" + no1);
  ASSERT_TRUE(is1);
  EXPECT_EQ(alan(is1->govde, "durum"), "basarisiz") << is1->govde;
  EXPECT_EQ(alan(is1->govde, "denemeSayisi"), "1") << is1->govde;
  EXPECT_NE(is1->govde.find("P1: alan 33 yazılamadı: raf omru reddedildi"), std::string::npos) << is1->govde;
  EXPECT_NE(k.log().find("teslim: iş " + no1 + " hiç teslim edilemez, başarısız: P1: alan 33 yazılamadı"),
            std::string::npos) << k.log();
  auto es = k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), {{"3", "Kefir"}}));
  ASSERT_TRUE(es);
  EXPECT_EQ(es->durum, 200) << es->govde;
  EXPECT_EQ(es->govde, R"({"basarili":true,"islenenKayitSayisi":1})" "\n");
}

// What the store cannot take is answered 503 with the reason; synchronous sends go on.
TEST_F(TeslimUctan, KullanilamayanDepo) {
  TeraziSim terazi;
  const std::string govde = gonderGovdesi(terazi.port(), {{"1", "Su"}});
  const std::string bozuk(4096, 'q');
  {
    std::ofstream(veri / "varnik_teslim.db", std::ios::binary) << bozuk;
  }
  Kopru k(ortam());
  EXPECT_NE(k.log().find("teslim deposu kullanılamıyor, teslim istekleri 503 alacak: teslim deposu: "),
            std::string::npos) << k.log();
  auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", govde, "Prefer: respond-async\r\n");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 503);
  EXPECT_NE(y->govde.find("servis hazır değil: teslim deposu: "), std::string::npos) << y->govde;
  EXPECT_NE(y->govde.find("file is not a database"), std::string::npos) << y->govde;
  auto es = k.istek("POST", "/v1/terazi/urunler", govde);
  ASSERT_TRUE(es);
  EXPECT_EQ(es->durum, 200) << es->govde;
  std::ifstream f(veri / "varnik_teslim.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), bozuk) << "the file is left as it was";
}

// A folder that cannot be written and a disk that fills up, each a tmpfs of the
// program's own mount namespace (natively, where this machine lets root mount).
TEST_F(TeslimUctan, SaltOkunurKlasorVeDolanDisk) {
  if (programlar().wine()) GTEST_SKIP() << "mounts a tmpfs for the native program";
  TeraziSim terazi;
  const struct {
    const char* ad;
    const char* secenek;
    std::size_t urunSayisi;
    const char* neden;
  } durumlar[] = {
      {"read-only folder", "ro,size=256k", 1, "Read-only file system"},
      {"full disk", "size=96k", 20000, "database or disk is full"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The program, started in a mount namespace of its own with the tmpfs on its data folder.
    const fs::path sarici = calismaKlasoru() / (std::string("sarici-") + d.secenek);
    fs::create_directories(sarici);
    {
      std::ofstream f(sarici / "varnik");
      f << "#!/bin/sh\nexec unshare -m sh -c 'mount -t tmpfs -o " << d.secenek
        << " tmpfs \"$VARNIK_VERI\" || exit 97; exec \"$0\"' " << (programlar().kopruKlasoru / "varnik").string() << "\n";
    }
    fs::permissions(sarici / "varnik", fs::perms::owner_all);
    Kopru k(ortam(), sarici);
    if (!k.surec().calisiyor()) GTEST_SKIP() << "no tmpfs could be mounted here: " << k.log();

    std::vector<std::pair<std::string, std::string>> urunler;
    for (std::size_t i = 0; i < d.urunSayisi; ++i) urunler.emplace_back(std::to_string(i + 1), "Ürün adı biraz uzun");
    auto y = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), urunler),
                           "Prefer: respond-async\r\n");
    ASSERT_TRUE(y);
    EXPECT_EQ(y->durum, 503) << y->govde;
    EXPECT_NE(y->govde.find("servis hazır değil: teslim deposu: "), std::string::npos) << y->govde;
    EXPECT_NE(y->govde.find(d.neden), std::string::npos) << y->govde;
    auto es = k.istek("POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), {{"1", "Su"}}));
    ASSERT_TRUE(es);
    EXPECT_EQ(es->durum, 200) << es->govde;
    auto liste = k.istek("GET", "/v1/isler");
    ASSERT_TRUE(liste);
    EXPECT_EQ(liste->govde.find("isNo"), std::string::npos) << "nothing half-stored: " << liste->govde;
    if (std::string(d.ad) == "full disk") {
      // A small job still fits: the failed one left no pages behind.
      auto kucuk = basliklaIstek(k.port(), "POST", "/v1/terazi/urunler", gonderGovdesi(terazi.port(), {{"1", "Su"}}),
                                 "Prefer: respond-async\r\n");
      ASSERT_TRUE(kucuk);
      EXPECT_EQ(kucuk->durum, 202) << kucuk->govde;
    }
  }
}

}  // namespace
}  // namespace varnik::test
