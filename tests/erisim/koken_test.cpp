// Which header sets are a page of another site. The names stand for this computer's own,
// so the table does not depend on the machine it runs on.

#include "internal/erisim/koken.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/ortak/makine_adi.hpp"

namespace varnik::erisim {
namespace {

// Feeds sets of Origin, Sec-Fetch-Site and Host to baskaSiteIstegiMi and checks whether each is
// refused. The large table uses these fixed names, a second test leaves the list empty, and the
// last one closes the loop by passing the names makineAdlari really returns. The spellings differ
// in case from those in the rows, because names are matched without regard to case.
const std::vector<std::string> kAdlar = {"Kasa-PC", "kasa-pc.magaza.local"};
// A header that was not sent. It is not the same as an empty one: an empty Origin or
// Sec-Fetch-Site is refused, while a missing one is not by itself a reason.
const std::optional<std::string> yok;

struct Durum {
  const char* ad;
  std::optional<std::string> origin;
  std::optional<std::string> secFetchSite;
  std::optional<std::string> host;
  bool reddedilir;
};

TEST(Koken, BaslikKumesindenKarar) {
  const Durum durumlar[] = {
      // Without browser headers nothing else is looked at, Host included.
      {"başlıksız", yok, yok, "127.0.0.1:3005", false},
      {"başlıksız, yabancı Host", yok, yok, "kotu.example", false},
      {"başlıksız, Host yok", yok, yok, yok, false},

      {"kendi kökeni, IPv4", "http://127.0.0.1:3005", yok, "127.0.0.1:3005", false},
      {"kendi kökeni, same-origin", "http://127.0.0.1:3005", "same-origin", "127.0.0.1:3005", false},
      {"kendi kökeni, ağdaki adres", "http://192.168.1.20:3005", "same-origin", "192.168.1.20:3005", false},
      {"kendi kökeni, localhost", "http://localhost:3005", "same-origin", "localhost:3005", false},
      {"localhost harf farkıyla", "http://LOCALHOST:3005", yok, "LocalHost:3005", false},
      {"şema büyük harfle", "HTTP://127.0.0.1:3005", yok, "127.0.0.1:3005", false},
      {"bilgisayarın adı", "http://kasa-pc:3005", "same-origin", "KASA-PC:3005", false},
      {"bilgisayarın DNS adı", "http://Kasa-PC.Magaza.Local:3005", yok, "kasa-pc.magaza.local:3005", false},
      {"port yok, 80 sayılır", "http://127.0.0.1", yok, "127.0.0.1:80", false},
      {"port 80, Host'ta yok", "http://127.0.0.1:80", yok, "127.0.0.1", false},
      {"IPv6", "http://[::1]:3005", "same-origin", "[::1]:3005", false},
      {"IPv6 portsuz", "http://[::1]", yok, "[::1]", false},
      {"IPv6 harf farkıyla", "http://[FE80::1]:3005", yok, "[fe80::1]:3005", false},
      {"adres çubuğundan (none)", yok, "none", "127.0.0.1:3005", false},
      {"yalnız same-origin", yok, "same-origin", "localhost:3005", false},

      {"başka port", "http://127.0.0.1:8080", yok, "127.0.0.1:3005", true},
      {"port yok ama Host'ta 3005", "http://127.0.0.1", yok, "127.0.0.1:3005", true},
      {"başka makine (localhost ile 127.0.0.1)", "http://localhost:3005", "cross-site", "127.0.0.1:3005", true},
      {"başka site", "https://kotu.example", "cross-site", "127.0.0.1:3005", true},
      {"https", "https://127.0.0.1:3005", yok, "127.0.0.1:3005", true},
      {"null", "null", yok, "127.0.0.1:3005", true},
      {"boş Origin", "", yok, "127.0.0.1:3005", true},
      {"Origin yolla", "http://127.0.0.1:3005/", yok, "127.0.0.1:3005", true},
      {"Origin kullanıcı adıyla", "http://x@127.0.0.1:3005", yok, "127.0.0.1:3005", true},
      {"iki Origin birleşmiş", "http://127.0.0.1:3005, https://kotu.example", yok, "127.0.0.1:3005", true},
      {"kendi kökeni ama cross-site", "http://127.0.0.1:3005", "cross-site", "127.0.0.1:3005", true},
      {"cross-site", yok, "cross-site", "127.0.0.1:3005", true},
      {"same-site", yok, "same-site", "127.0.0.1:3005", true},
      {"Sec-Fetch-Site büyük harfle", yok, "Same-Origin", "127.0.0.1:3005", true},
      {"boş Sec-Fetch-Site", yok, "", "127.0.0.1:3005", true},

      // DNS rebinding: Origin and Host agree, the name is not this machine's.
      {"yeniden bağlanan ad", "http://kotu.example:3005", "same-origin", "kotu.example:3005", true},
      {"yeniden bağlanan ad, none", yok, "none", "kotu.example:3005", true},
      {"adımızla başlayan yabancı ad", "http://kasa-pc.kotu.example:3005", yok, "kasa-pc.kotu.example:3005", true},
      {"sonda noktalı ad", "http://kasa-pc.:3005", yok, "kasa-pc.:3005", true},
      {"localhost altı", "http://a.localhost:3005", yok, "a.localhost:3005", true},
      {"sayı olarak IPv4", "http://2130706433:3005", yok, "2130706433:3005", true},
      {"başında sıfırlı IPv4", "http://127.000.000.001:3005", yok, "127.000.000.001:3005", true},

      {"Host yok", "http://127.0.0.1:3005", yok, yok, true},
      {"boş Host", yok, "same-origin", "", true},
      {"köşeli parantezsiz IPv6", "http://::1", yok, "::1", true},
      {"kapanmayan IPv6", yok, "same-origin", "[::1", true},
      {"bölgeli IPv6", "http://[fe80::1%25eth0]:3005", yok, "[fe80::1%25eth0]:3005", true},
      {"köşeli parantezde IPv6 değil", "http://[kotu.example]:3005", yok, "[kotu.example]:3005", true},
      {"boş port", "http://127.0.0.1:", yok, "127.0.0.1:", true},
      {"harfli port", "http://127.0.0.1:abc", yok, "127.0.0.1:abc", true},
      {"aralık dışı port", "http://127.0.0.1:99999", yok, "127.0.0.1:99999", true},
      {"portun ardından yol", yok, "same-origin", "127.0.0.1:3005/x", true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Built anew for each row, so no header is left over from the row before.
    http::HttpIstek istek;
    istek.origin = d.origin;
    istek.secFetchSite = d.secFetchSite;
    istek.host = d.host;
    EXPECT_EQ(baskaSiteIstegiMi(istek, kAdlar), d.reddedilir);
  }
}

TEST(Koken, AdsizMakinedeYalnizAdreslerVeLocalhost) {
  http::HttpIstek istek;
  // Needed for the test to say anything: without a browser header Host is not looked at, and each
  // name would be accepted.
  istek.secFetchSite = "same-origin";
  for (const char* host : {"127.0.0.1:3005", "[::1]:3005", "localhost:3005"}) {
    istek.host = host;
    EXPECT_FALSE(baskaSiteIstegiMi(istek, {})) << host;
  }
  // The same name that passes in the table above is refused here, because the list is what makes
  // it this computer's own.
  istek.host = "kasa-pc:3005";
  EXPECT_TRUE(baskaSiteIstegiMi(istek, {}));
  istek.host = ":3005";
  // An empty entry in the list must not match a Host that has a port but no name.
  EXPECT_TRUE(baskaSiteIstegiMi(istek, {""}));
}

// The names come from the system: each once, none empty, none with a NUL left over from
// the system's buffer, so that a browser's Host can equal one.
TEST(MakineAdi, SisteminAdlariTemiz) {
  const auto adlar = makineAdlari();
  // Ends the test here if there are no names, since front() below may not be called on an empty
  // vector.
  ASSERT_FALSE(adlar.empty());
  for (std::size_t i = 0; i < adlar.size(); ++i) {
    SCOPED_TRACE(adlar[i]);
    EXPECT_FALSE(adlar[i].empty());
    EXPECT_EQ(adlar[i].find('\0'), std::string::npos);
    // Compares each name with those before it, which covers every pair once. The comparison is
    // exact, so two names that differ only in case would pass.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(adlar[i], adlar[j]);
  }
  http::HttpIstek istek;
  // Origin and Host agree, so the outcome rests on the name being found in the list. A stray NUL
  // or a form that cannot stand in a Host would make the computer refuse its own page.
  istek.origin = "http://" + adlar.front() + ":3005";
  istek.host = adlar.front() + ":3005";
  EXPECT_FALSE(baskaSiteIstegiMi(istek, adlar));
}

}  // namespace
}  // namespace varnik::erisim
