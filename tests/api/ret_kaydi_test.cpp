// The record of refused requests: which answers count, what is kept of them, in which
// order, and the log on a clock the test moves by hand.

#include "internal/api/ret_kaydi.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "internal/api/json_yaz.hpp"

namespace varnik::api {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Requests made by hand and handed to the record: the peers' addresses are its text only,
// nothing is served or sent anywhere.
class RetKaydiTest : public testing::Test {
 protected:
  // Only method, target and client address are filled in; the other fields keep their defaults.
  static http::HttpIstek istek(std::string yontem, std::string hedef, std::string istemci = "127.0.0.1") {
    http::HttpIstek i;
    i.yontem = std::move(yontem);
    i.hedef = std::move(hedef);
    i.istemciAdresi = std::move(istemci);
    return i;
  }

  // Hands out a copy made under the lock, so the caller can inspect it without holding mu.
  std::vector<std::string> satirlar() {
    std::lock_guard k(mu);
    return yazilan;
  }

  RetKaydi::Saat::time_point simdi{};
  std::mutex mu;
  std::vector<std::string> yazilan;
  // Declared last because its two callbacks use simdi, mu and yazilan through this: members are
  // built in order of declaration and destroyed in reverse, so those three outlive the record.
  RetKaydi kayit{[this] { return simdi; }, [this](std::string_view s) {
                   std::lock_guard k(mu);
                   yazilan.emplace_back(s);
                 }};
};

// The body is the same for every row, so the status alone decides.
TEST_F(RetKaydiTest, HangiYanitlarRet) {
  const struct {
    unsigned durum;
    bool ret;
  } durumlar[] = {{200, false}, {301, false}, {308, false}, {400, true}, {401, true}, {403, true},
                  {404, false}, {405, false}, {409, true},  {413, false}, {415, true}, {429, true},
                  {431, false}, {500, false}, {502, false}, {503, false}};
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.durum);
    // The list grows across rows, so each row is measured against the size just before it. Six
    // rows are refusals, which stays below the limit; on a full list a new refusal would no longer
    // change the size.
    const std::size_t once = kayit.sonReddedilenler().size();
    kayit.gozle(istek("POST", "/v1/terazi/urunler"), yazJSON(d.durum, hataGovde{false, "m"}));
    EXPECT_EQ(kayit.sonReddedilenler().size(), once + (d.ret ? 1 : 0));
  }
}

// Refusals 0 to 24 go in and the five oldest fall out, leaving 24 at the front down to 5 at the
// back, 20 entries.
TEST_F(RetKaydiTest, SonYirmiEnYenisiBasta) {
  // The 10.0.0.x addresses are the requests' recorded senders, text only: the record
  // reads answers and connects to nothing.
  for (int i = 0; i < 25; ++i) {
    kayit.gozle(istek("DELETE", "/v1/terazi/urunler?n=" + std::to_string(i), "10.0.0." + std::to_string(i)),
                yazJSON(400, hataGovde{false, "geçersiz istek gövdesi", "sıra " + std::to_string(i)}));
  }
  const auto son = kayit.sonReddedilenler();
  ASSERT_EQ(son.size(), RetKaydi::kSonRetSiniri);
  EXPECT_EQ(son.front().ayrinti, "sıra 24");
  EXPECT_EQ(son.front().istemci, "10.0.0.24");
  EXPECT_EQ(son.back().ayrinti, "sıra 5");
  for (const auto& r : son) {
    EXPECT_EQ(r.yontem, "DELETE");
    EXPECT_EQ(r.yol, "/v1/terazi/urunler");  // the query is left out
    EXPECT_EQ(r.durum, 400u);
    EXPECT_EQ(r.hataMesaji, "geçersiz istek gövdesi");
  }
}

// The record gets no separate message: it reads hataMesaji and ayrinti back out of the JSON text
// in the answer's body.
TEST_F(RetKaydiTest, GovdeninMesajlariOkunur) {
  http::HttpYanit duz;
  duz.durum = 400;
  duz.govde = "400 Bad Request";
  const struct {
    http::HttpYanit yanit;
    const char* mesaj;
    const char* ayrinti;
  } durumlar[] = {
      {yazJSON(415, hataGovde{false, "desteklenmeyen karakter kümesi: utf-16", "okunan…"}),
       "desteklenmeyen karakter kümesi: utf-16", "okunan…"},
      {yazJSON(403, hataGovde{false, "başka bir siteden gelen istek reddedildi"}), "başka bir siteden gelen istek reddedildi",
       ""},
      {duz, "", ""},  // not one of our bodies: kept without a message
  };
  for (const auto& d : durumlar) {
    kayit.gozle(istek("POST", "/"), d.yanit);
    // The newest entry is at the front, so this is the one just recorded.
    const auto r = kayit.sonReddedilenler().front();
    EXPECT_EQ(r.hataMesaji, d.mesaj);
    EXPECT_EQ(r.ayrinti, d.ayrinti);
  }
}

// Limits are in bytes, with the ellipsis added on top: 256 for the path, 1024 for the message and
// for the detail.
TEST_F(RetKaydiTest, UzunMetinlerKisaltilir) {
  const std::string yol = "/" + std::string(5000, 'y');
  const std::string mesaj(5000, 'm');
  std::string ayrinti(3000, 'a');
  ayrinti.append("ş");
  kayit.gozle(istek("POST", yol), yazJSON(400, hataGovde{false, mesaj, ayrinti}));
  const auto r = kayit.sonReddedilenler().front();
  std::string beklenenYol = yol.substr(0, 256);
  beklenenYol.append("…");
  std::string beklenenMesaj = mesaj.substr(0, 1024);
  beklenenMesaj.append("…");
  EXPECT_EQ(r.yol, beklenenYol);
  EXPECT_EQ(r.hataMesaji, beklenenMesaj);
  // The ellipsis takes 3 bytes in UTF-8, so 1027 in all.
  EXPECT_EQ(r.ayrinti.size(), 1024 + std::string("…").size());
}

TEST_F(RetKaydiTest, GunlukDakikadaEnCokBirSatirSayiyla) {
  kayit.gozle(istek("POST", "/v1/terazi/urunler"),
              yazJSON(400, hataGovde{false, "geçersiz istek gövdesi", "bayt 3: tırnak içinde anahtar bekleniyordu"}));
  ASSERT_EQ(satirlar().size(), 1u);
  EXPECT_EQ(satirlar()[0],
            "istek reddedildi: 400 POST /v1/terazi/urunler 127.0.0.1: geçersiz istek gövdesi (bayt 3: tırnak içinde "
            "anahtar bekleniyordu)");
  for (int i = 0; i < 100; ++i) {
    simdi += 500ms;  // 50 s
    kayit.gozle(istek("GET", "/v1/terazi/bilgi"), yazJSON(400, hataGovde{false, "ip zorunlu"}));
  }
  EXPECT_EQ(satirlar().size(), 1u);
  // Now 60 s after the first line, so the next refusal is written. It reports 101: the 100 held
  // back in the loop plus itself.
  simdi += 10s;
  kayit.gozle(istek("DELETE", "/v1/terazi/urunler", "10.1.2.3"), yazJSON(415, hataGovde{false, "çok"}));
  ASSERT_EQ(satirlar().size(), 2u);
  EXPECT_EQ(satirlar()[1], "istek reddedildi: son satırdan bu yana 101 istek, sonuncusu 415 DELETE /v1/terazi/urunler "
                           "10.1.2.3: çok");
  // Answers that are not refusals are neither counted nor written; those of a guard with
  // a log of its own are listed but neither counted nor written here.
  simdi += 1h;
  // The hour that has passed makes a line due, so the silence that follows comes from the kind of
  // answer and not from the minute limit.
  kayit.gozle(istek("GET", "/"), yazJSON(503, hataGovde{false, "servis hazır değil: x"}));
  for (unsigned durum : {401u, 403u, 429u}) kayit.gozle(istek("GET", "/"), yazJSON(durum, hataGovde{false, "r"}));
  EXPECT_EQ(satirlar().size(), 2u);
  EXPECT_EQ(kayit.sonReddedilenler().size(), RetKaydi::kSonRetSiniri);
  EXPECT_EQ(kayit.sonReddedilenler().front().durum, 429u);
  simdi += 1h;
  // The count is 1, which shows that the four answers before it left nothing behind in the
  // counter.
  kayit.gozle(istek("POST", "/x"), yazJSON(409, hataGovde{false, "çakışma"}));
  ASSERT_EQ(satirlar().size(), 3u);
  EXPECT_EQ(satirlar()[2], "istek reddedildi: son satırdan bu yana 1 istek, sonuncusu 409 POST /x 127.0.0.1: çakışma");
}

TEST_F(RetKaydiTest, GunlukSatiriTekSatirKalir) {
  // The line feed is escaped in the JSON body, turned back into a raw byte when the body is read,
  // and escaped again for the log, this time as \x0a.
  kayit.gozle(istek("POST", "/x"), yazJSON(400, hataGovde{false, "a\nb", "c\r\x01\xFF"}));
  ASSERT_EQ(satirlar().size(), 1u);
  EXPECT_THAT(satirlar()[0], HasSubstr("a\\x0ab (c\\x0d\\x01"));
  EXPECT_EQ(satirlar()[0].find('\n'), std::string::npos);
}

}  // namespace
}  // namespace varnik::api
