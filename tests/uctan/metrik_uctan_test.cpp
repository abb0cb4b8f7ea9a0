// "GET /metrics" of the real program, natively and as varnik.exe under Wine: after a send
// through terazi-sim, a delivery stored for a scale that is off and a body that cannot be
// read, the text holds them; HEAD answers with the same headers and no body; the access
// key is asked for as on every route.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAnahtar = "metrik-anahtari-0123456789abcdef";
constexpr const char* kMetinTuru = "text/plain; version=0.0.4; charset=utf-8";

bool satiriVar(const std::string& metin, const std::string& satir) {
  std::istringstream akis(metin);
  for (std::string s; std::getline(akis, s);)
    if (s == satir) return true;
  return false;
}

TEST(MetrikUctan, GonderimSaklananIsVeRetGorunur) {
  const fs::path veri = calismaKlasoru() / "veri";
  fs::remove_all(veri);
  fs::create_directories(veri);
  Ortam ortam{{"VARNIK_VERI", veri.string()}, {"VARNIK_ANAHTAR", kAnahtar}};
  if (programlar().wine()) ortam["VARNIK_VERI"] = "Z:" + veri.string();
  TeraziSim terazi;
  Kopru k(ortam);
  const std::string yetki = std::string("Authorization: Bearer ") + kAnahtar + "\r\n";
  const int kapali = bosPort();  // nothing listens there: the scale is off
  const auto govde = [](int port) {
    return R"({"ip":"127.0.0.1","port":)" + std::to_string(port) + R"(,"urunler":[{"pluNo":"1","ad":"Elma"}]})";
  };

  auto g = istek(k.port(), "POST", "/v1/terazi/urunler", govde(terazi.port()), yetki);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->durum, 200) << g->govde << k.log();
  auto s = istek(k.port(), "POST", "/v1/terazi/urunler", govde(kapali), yetki + "Prefer: respond-async\r\n");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->durum, 202) << s->govde << k.log();
  auto b = istek(k.port(), "POST", "/v1/terazi/urunler", "{bozuk", yetki);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->durum, 400);

  auto yok = istek(k.port(), "GET", "/metrics");
  ASSERT_TRUE(yok);
  EXPECT_EQ(yok->durum, 401);

  auto m = istek(k.port(), "GET", "/metrics", {}, yetki);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->durum, 200) << m->govde;
  EXPECT_EQ(m->basliklar["content-type"], kMetinTuru);
  for (const std::string& satir : {
           std::string(R"(varnik_operations_total{operation="urunGonder",outcome="basarili"} 1)"),
           std::string(R"(varnik_operation_duration_seconds_count{operation="urunGonder"} 1)"),
           std::string("varnik_deliveries_waiting 1"),
           R"(varnik_scale_deliveries_waiting{scale="127.0.0.1:)" + std::to_string(kapali) + R"("} 1)",
           std::string(R"(varnik_refused_requests_total{status="400"} 1)"),
           std::string(R"(varnik_refused_requests_total{status="401"} 1)"),
           std::string("varnik_library_loaded 1"),
           std::string("varnik_agent_running 1"),
           std::string("varnik_delivery_store_usable 1"),
       }) {
    EXPECT_TRUE(satiriVar(m->govde, satir)) << satir << "\n" << m->govde;
  }

  auto bas = istek(k.port(), "HEAD", "/metrics", {}, yetki);
  ASSERT_TRUE(bas);
  EXPECT_EQ(bas->durum, 200);
  EXPECT_EQ(bas->basliklar["content-type"], kMetinTuru);
  EXPECT_EQ(bas->govde, "");
}

}  // namespace
}  // namespace varnik::test
