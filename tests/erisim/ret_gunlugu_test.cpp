// The refusal log on a clock the test moves by hand.

#include "internal/erisim/ret_gunlugu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnik::erisim {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

class RetGunluguTest : public testing::Test {
 protected:
  http::HttpIstek istek(std::string origin = "https://kotu.example") {
    http::HttpIstek i;
    i.origin = std::move(origin);
    i.secFetchSite = "cross-site";
    i.host = "127.0.0.1:3005";
    return i;
  }

  std::vector<std::string> satirlar() {
    std::lock_guard k(mu);
    return yazilan;
  }

  RetGunlugu::Saat::time_point simdi{};  // any start; only differences count
  std::mutex mu;
  std::vector<std::string> yazilan;
  RetGunlugu gunluk{[this] { return simdi; }, [this](std::string_view s) {
                      std::lock_guard k(mu);
                      yazilan.emplace_back(s);
                    }};
};

TEST_F(RetGunluguTest, IlkRetUcBaslikla) {
  gunluk.kaydet(istek());
  ASSERT_EQ(satirlar().size(), 1u);
  EXPECT_EQ(satirlar()[0],
            "başka bir siteden gelen istek reddedildi: Origin \"https://kotu.example\", Sec-Fetch-Site \"cross-site\", "
            "Host \"127.0.0.1:3005\"");
}

TEST_F(RetGunluguTest, SonrasiDakikadaEnCokBirSatirSayiyla) {
  gunluk.kaydet(istek());
  for (int i = 0; i < 500; ++i) {
    simdi += 100ms;  // 50 s in all
    gunluk.kaydet(istek());
  }
  EXPECT_EQ(satirlar().size(), 1u);
  simdi += 9900ms;  // 59.9 s after the first line
  gunluk.kaydet(istek());
  EXPECT_EQ(satirlar().size(), 1u);
  simdi += 100ms;  // a minute: the line is due, counting every refusal since the first
  gunluk.kaydet(istek("https://son.example"));
  ASSERT_EQ(satirlar().size(), 2u);
  EXPECT_THAT(satirlar()[1], HasSubstr("son satırdan bu yana 502 istek"));
  EXPECT_THAT(satirlar()[1], HasSubstr("Origin \"https://son.example\""));

  // The next minute counts from the second line, not from the first.
  simdi += 30s;
  gunluk.kaydet(istek());
  simdi += 29s;
  gunluk.kaydet(istek());
  EXPECT_EQ(satirlar().size(), 2u);
  simdi += 1s;
  gunluk.kaydet(istek());
  ASSERT_EQ(satirlar().size(), 3u);
  EXPECT_THAT(satirlar()[2], HasSubstr("son satırdan bu yana 3 istek"));

  // After a quiet hour the next refusal is written at once, as one.
  simdi += 1h;
  gunluk.kaydet(istek());
  ASSERT_EQ(satirlar().size(), 4u);
  EXPECT_THAT(satirlar()[3], HasSubstr("son satırdan bu yana 1 istek"));
}

TEST_F(RetGunluguTest, SayfaninDegerleriTekSatirKalir) {
  http::HttpIstek i;
  i.origin = "http://a\tb\"c\\d\xc3\xa7";
  i.host = std::string(300, 'h');
  gunluk.kaydet(i);
  ASSERT_EQ(satirlar().size(), 1u);
  const std::string s = satirlar()[0];
  EXPECT_THAT(s, HasSubstr("Origin \"http://a\\x09b\\x22c\\x5cd\\xc3\\xa7\""));
  EXPECT_THAT(s, HasSubstr("Sec-Fetch-Site yok"));
  EXPECT_THAT(s, HasSubstr("Host \"" + std::string(200, 'h') + "...\""));
  EXPECT_THAT(s, Not(HasSubstr(std::string(201, 'h'))));
}

TEST_F(RetGunluguTest, EsZamanliRetlerdeTekIlkSatir) {
  std::vector<std::thread> izlekler;
  for (int t = 0; t < 4; ++t) {
    izlekler.emplace_back([this] {
      for (int i = 0; i < 1000; ++i) gunluk.kaydet(istek());
    });
  }
  for (auto& t : izlekler) t.join();
  EXPECT_EQ(satirlar().size(), 1u);
  simdi += 1min;
  gunluk.kaydet(istek());
  ASSERT_EQ(satirlar().size(), 2u);
  EXPECT_THAT(satirlar()[1], HasSubstr("son satırdan bu yana 4000 istek"));
}

}  // namespace
}  // namespace varnik::erisim
