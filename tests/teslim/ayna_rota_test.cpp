// The record through the router, over a real store: without
// the setting its routes are 404 and the preference is ignored; with it a send records,
// "Prefer: yalnizca-degisenler" leaves out what is unchanged (named in
// Preference-Applied), a stored job decides at delivery, and a scale can be forgotten.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "internal/api/handler.hpp"
#include "internal/istek/tercih.hpp"
#include "internal/teslim/teslimci.hpp"
#include "tests/sdl/gecici_klasor.hpp"
#include "tests/teslim/rota_istegi.hpp"

namespace varnik::teslim {
namespace {

using namespace std::chrono_literals;
using http::HttpIstek;
using http::HttpYanit;
using sdl::test::GeciciKlasor;

// Records the PLU numbers of each send; every operation succeeds.
class KaydedenIstemci : public model::Istemci {
 public:
  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override { return model::Bilgi{true, "", "", ""}; }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam&, const std::string&, int) override {
    std::lock_guard k(mu_);
    gonderimler_.push_back({"<sil>"});
    return model::Sonuc{true, "", 0};
  }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam&, const std::string&, int, const model::UrunListesi& u) override {
    std::vector<std::string> nolar;
    for (const auto& x : u) nolar.emplace_back(x.PluNo);
    std::lock_guard k(mu_);
    gonderimler_.push_back(std::move(nolar));
    return model::Sonuc{true, "", static_cast<int>(u.size())};
  }
  std::vector<std::vector<std::string>> gonderimler() {
    std::lock_guard k(mu_);
    return gonderimler_;
  }

 private:
  std::mutex mu_;
  std::vector<std::vector<std::string>> gonderimler_;
};

using test::baslik;
using test::istek;
using test::yanit;

// Products 1..n at `fiyat`, those in `degisen` at 9.99 instead.
std::string govde(int n, const std::vector<int>& degisen = {}) {
  std::string g = R"({"ip":"127.0.0.1","port":4001,"urunler":[)";
  for (int i = 1; i <= n; ++i) {
    const bool d = std::find(degisen.begin(), degisen.end(), i) != degisen.end();
    g += (i > 1 ? "," : "") + std::string(R"({"pluNo":")") + std::to_string(i) + R"(","ad":"Kaşar","fiyat":)" +
         (d ? "9.99" : "1.5") + "}";
  }
  return g + "]}";
}

class AynaRotaTest : public testing::Test {
 protected:
  TeslimciAyarlari ayarlar(bool ayna) const {
    TeslimciAyarlari a;
    a.depo.yol = GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi));
    if (ayna) a.ayna.emplace();
    // The scripted client is the scale: there is no port to probe.
    a.yokla = [](const std::string&, int) -> Durum { return {}; };
    return a;
  }
  static void calistir(Teslimci& t) { t.baslat(); }

  GeciciKlasor klasor_;
  KaydedenIstemci istemci_;
};

TEST(Tercih, YalnizcaDegisenler) {
  const struct {
    std::optional<std::string> alan;
    bool yalnizca;
    bool eszamansiz;
  } durumlar[] = {
      {std::nullopt, false, false},
      {"yalnizca-degisenler", true, false},
      {"respond-async, yalnizca-degisenler", true, true},
      {"YALNIZCA-DEGISENLER;x=1,respond-async", true, true},
      {"yalnizca-degisenlerx", false, false},
      {R"(foo="yalnizca-degisenler")", false, false},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(istek::yalnizcaDegisenlerIsteniyor(d.alan), d.yalnizca) << d.alan.value_or("<none>");
    EXPECT_EQ(istek::eszamansizIsteniyor(d.alan), d.eszamansiz) << d.alan.value_or("<none>");
  }
}

TEST_F(AynaRotaTest, AyarsizRotalar404TercihYokSayilir) {
  Teslimci teslimci(ayarlar(false), istemci_);
  const auto router = api::NewHandler(istemci_, {}, {}, &teslimci, teslimci.ayna());
  EXPECT_EQ(teslimci.ayna(), nullptr);
  for (const auto& [yontem, hedef] : {std::pair{"GET", "/v1/teraziler"}, {"GET", "/v1/teraziler/127.0.0.1:4001/urunler"},
                                      {"DELETE", "/v1/teraziler/127.0.0.1:4001/urunler"}}) {
    EXPECT_EQ(yanit(router, istek(yontem, hedef)).durum, 404u) << yontem << " " << hedef;
  }
  for (int i = 0; i < 2; ++i) {
    const HttpYanit y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(3), "yalnizca-degisenler"));
    EXPECT_EQ(y.durum, 200u);
    EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":3}\n");
    EXPECT_EQ(baslik(y, "Preference-Applied"), "<yok>");
  }
  EXPECT_EQ(istemci_.gonderimler().size(), 2u);
}

TEST_F(AynaRotaTest, GonderimKaydedilirYalnizcaDegisenlerGider) {
  Teslimci teslimci(ayarlar(true), istemci_);
  const auto router = api::NewHandler(istemci_, {}, {}, &teslimci, teslimci.ayna());
  // A plain send with the record on is answered as without it.
  HttpYanit y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(30)));
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":30}\n");
  EXPECT_EQ(baslik(y, "Preference-Applied"), "<yok>");

  y = yanit(router, istek("GET", "/v1/teraziler/127.0.0.1:4001/urunler?pluNo=17"));
  ASSERT_EQ(y.durum, 200u) << y.govde;
  EXPECT_NE(y.govde.find(R"({"terazi":"127.0.0.1:4001","urunler":[{"urun":{"pluNo":"17","indeksNo":"17",)"),
            std::string::npos)
      << y.govde;
  EXPECT_NE(y.govde.find(R"("fiyat":"1.50")"), std::string::npos) << y.govde;
  EXPECT_NE(y.govde.find(R"("teslimZamani":")"), std::string::npos) << y.govde;
  EXPECT_EQ(y.govde.find("isNo"), std::string::npos) << y.govde;
  y = yanit(router, istek("GET", "/v1/teraziler"));
  EXPECT_NE(y.govde.find(R"({"teraziler":[{"terazi":"127.0.0.1:4001","urunSayisi":30,"sonGonderim":")"),
            std::string::npos)
      << y.govde;

  y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(30, {3, 17, 29}), "wait=5, Yalnizca-Degisenler"));
  EXPECT_EQ(y.durum, 200u);
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":3,\"atlananKayitSayisi\":27}\n");
  EXPECT_EQ(baslik(y, "Preference-Applied"), "yalnizca-degisenler");
  EXPECT_EQ(istemci_.gonderimler().back(), (std::vector<std::string>{"3", "17", "29"}));

  y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(30, {3, 17, 29}), "yalnizca-degisenler"));
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":0,\"atlananKayitSayisi\":30}\n");
  EXPECT_EQ(istemci_.gonderimler().size(), 2u) << "a task went to the scale";

  // A clear empties the record: the whole list goes.
  ASSERT_EQ(yanit(router, istek("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})")).durum, 200u);
  y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(30), "yalnizca-degisenler"));
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":30,\"atlananKayitSayisi\":0}\n");

  // Forgotten, the scale is unknown and its next send goes whole.
  y = yanit(router, istek("DELETE", "/v1/teraziler/127.0.0.1:4001/urunler"));
  EXPECT_EQ(y.durum, 200u) << y.govde;
  y = yanit(router, istek("GET", "/v1/teraziler/127.0.0.1:4001/urunler"));
  EXPECT_EQ(y.durum, 404u);
  EXPECT_EQ(y.govde, "{\"basarili\":false,\"hataMesaji\":\"terazinin kaydı yok\"}\n");
  EXPECT_EQ(yanit(router, istek("DELETE", "/v1/teraziler/127.0.0.1:4001/urunler")).durum, 404u);
  y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(30), "yalnizca-degisenler"));
  EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":30,\"atlananKayitSayisi\":0}\n");
}

TEST_F(AynaRotaTest, AnahtarKayitRotalarindaDaGerekir) {
  Teslimci teslimci(ayarlar(true), istemci_);
  erisim::ErisimAyarlari erisim;
  erisim.anahtar = "anahtar-0123456789abcdef";
  const auto router = api::NewHandler(istemci_, {}, erisim, &teslimci, teslimci.ayna());
  for (const auto& [yontem, hedef] : {std::pair{"GET", "/v1/teraziler"}, {"GET", "/v1/teraziler/127.0.0.1:4001/urunler"},
                                      {"DELETE", "/v1/teraziler/127.0.0.1:4001/urunler"}}) {
    EXPECT_EQ(yanit(router, istek(yontem, hedef)).durum, 401u) << yontem << " " << hedef;
    HttpIstek i = istek(yontem, hedef);
    i.authorization = "Bearer anahtar-0123456789abcdef";
    EXPECT_NE(yanit(router, std::move(i)).durum, 401u) << yontem << " " << hedef;
  }
}

TEST_F(AynaRotaTest, RotalarinHataliIstekleri) {
  Teslimci teslimci(ayarlar(true), istemci_);
  const auto router = api::NewHandler(istemci_, {}, {}, &teslimci, teslimci.ayna());
  const struct {
    const char* yontem;
    const char* hedef;
    unsigned durum;
    const char* mesaj;
  } durumlar[] = {
      {"GET", "/v1/teraziler/127.0.0.1/urunler", 400, "terazi ip:port biçiminde olmalı"},
      {"GET", "/v1/teraziler/127.0.0.999:4001/urunler", 400, nullptr},
      {"GET", "/v1/teraziler/127.0.0.1:70000/urunler", 400, nullptr},
      {"DELETE", "/v1/teraziler/x:1/urunler", 400, nullptr},
      {"GET", "/v1/teraziler/127.0.0.1:4001/urunler?limit=0", 400, "limit 1 ile 500 arasında olmalı"},
      {"GET", "/v1/teraziler/127.0.0.1:4001/urunler?limit=501", 400, "limit 1 ile 500 arasında olmalı"},
      {"GET", "/v1/teraziler/127.0.0.1%3A4001/urunler", 404, "terazinin kaydı yok"},  // an escaped colon is a colon
      {"GET", "/v1/teraziler/127.0.0.1:4001/urunler", 404, "terazinin kaydı yok"},
      {"POST", "/v1/teraziler", 405, nullptr},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yontem) + " " + d.hedef);
    const HttpYanit y = yanit(router, istek(d.yontem, d.hedef));
    EXPECT_EQ(y.durum, d.durum) << y.govde;
    if (d.mesaj) {
      EXPECT_NE(y.govde.find(d.mesaj), std::string::npos) << y.govde;
    }
  }
  EXPECT_EQ(yanit(router, istek("GET", "/v1/teraziler")).govde, "{\"teraziler\":[]}\n");
}

TEST_F(AynaRotaTest, KullanilamayanDepodaGonderimTamGiderRotalar503) {
  GeciciKlasor::yaz(klasor_.yol(kDepoDosyasi), std::string(8192, 'x'));
  Teslimci teslimci(ayarlar(true), istemci_);
  ASSERT_FALSE(teslimci.ac());
  const auto router = api::NewHandler(istemci_, {}, {}, &teslimci, teslimci.ayna());
  for (int i = 0; i < 2; ++i) {
    const HttpYanit y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(4), "yalnizca-degisenler"));
    EXPECT_EQ(y.govde, "{\"basarili\":true,\"islenenKayitSayisi\":4}\n");
    EXPECT_EQ(baslik(y, "Preference-Applied"), "<yok>");
  }
  EXPECT_EQ(istemci_.gonderimler().size(), 2u);
  for (const auto& [yontem, hedef] : {std::pair{"GET", "/v1/teraziler"}, {"GET", "/v1/teraziler/127.0.0.1:4001/urunler"},
                                      {"DELETE", "/v1/teraziler/127.0.0.1:4001/urunler"}}) {
    const HttpYanit y = yanit(router, istek(yontem, hedef));
    EXPECT_EQ(y.durum, 503u) << yontem << " " << hedef;
    EXPECT_NE(y.govde.find("servis hazır değil: teslim deposu: "), std::string::npos) << y.govde;
  }
  const HttpYanit d = yanit(router, istek("GET", "/v1/durum"));
  EXPECT_NE(d.govde.find(R"("teraziKaydi":{"hata":"teslim deposu: )"), std::string::npos) << d.govde;
  // The file is the operator's to look at: never written.
  EXPECT_EQ(GeciciKlasor::oku(klasor_.yol(kDepoDosyasi)), std::string(8192, 'x'));
}

TEST_F(AynaRotaTest, SaklananIsTeslimdeKarariniVerir) {
  Teslimci teslimci(ayarlar(true), istemci_);
  const auto router = api::NewHandler(istemci_, {}, {}, &teslimci, teslimci.ayna());
  ASSERT_EQ(yanit(router, istek("POST", "/v1/terazi/urunler", govde(40))).durum, 200u);
  // Accepted while the worker does not run; by its delivery five more have changed.
  HttpYanit y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(40, {1, 2, 3, 4, 5}),
                                    "respond-async, yalnizca-degisenler"));
  ASSERT_EQ(y.durum, 202u) << y.govde;
  EXPECT_EQ(baslik(y, "Preference-Applied"), "respond-async, yalnizca-degisenler");
  const std::string yer = baslik(y, "Location");
  // A stored job without the preference sends whole, and is recorded with its number.
  y = yanit(router, istek("POST", "/v1/terazi/urunler", govde(2), "respond-async"));
  EXPECT_EQ(baslik(y, "Preference-Applied"), "respond-async");
  const std::string yer2 = baslik(y, "Location");
  calistir(teslimci);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 2000; ++i) {
      if (yanit(router, istek("GET", yer2)).govde.find("tamamlandi") != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }());
  y = yanit(router, istek("GET", yer));
  EXPECT_NE(y.govde.find(R"("sonuc":{"durum":200,"islenenKayitSayisi":5,"atlananKayitSayisi":35})"), std::string::npos)
      << y.govde;
  const auto g = istemci_.gonderimler();
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1], (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(g[2].size(), 2u);
  y = yanit(router, istek("GET", "/v1/teraziler/127.0.0.1:4001/urunler?pluNo=2"));
  EXPECT_NE(y.govde.find(R"("isNo":")" + yer2.substr(yer2.rfind('/') + 1) + "\""), std::string::npos) << y.govde;
  y = yanit(router, istek("GET", "/v1/teraziler/127.0.0.1:4001/urunler?pluNo=3"));
  EXPECT_NE(y.govde.find(R"("fiyat":"9.99")"), std::string::npos) << y.govde;
  EXPECT_NE(y.govde.find(R"("isNo":")" + yer.substr(yer.rfind('/') + 1) + "\""), std::string::npos) << y.govde;

  // A stored clear empties the record in the same transaction as its end.
  y = yanit(router, istek("DELETE", "/v1/terazi/urunler", R"({"ip":"127.0.0.1"})", "respond-async"));
  const std::string yer3 = baslik(y, "Location");
  ASSERT_TRUE([&] {
    for (int i = 0; i < 2000; ++i) {
      if (yanit(router, istek("GET", yer3)).govde.find("tamamlandi") != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }());
  EXPECT_NE(yanit(router, istek("GET", "/v1/teraziler")).govde.find(R"("urunSayisi":0,)"), std::string::npos);
  teslimci.durdur();
}

}  // namespace
}  // namespace varnik::teslim
