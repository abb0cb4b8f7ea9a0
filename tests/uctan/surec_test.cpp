// The program as a whole: start, listen address, library load, agent start and the
// graceful stop, through real processes and sockets.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool satirVar(const std::string& log, const std::string& mesaj) {
  return log.find(" varnik " + mesaj + "\n") != std::string::npos;
}

std::size_t say(const std::string& metin, const std::string& parca) {
  std::size_t n = 0;
  for (auto i = metin.find(parca); i != std::string::npos; i = metin.find(parca, i + 1)) ++n;
  return n;
}

// Whether the program, now ended, could not listen because another one holds the address,
// told by the system's text for that error number: strerror's natively, Windows' for
// WSAEADDRINUSE (10048), whose number Wine's text carries, under Wine.
bool adresKullanimdaydi(const std::string& log) {
  const std::string hata = programlar().wine() ? "10048" : std::strerror(EADDRINUSE);
  return log.find("adresi dinlenemedi") != std::string::npos && log.find(hata) != std::string::npos;
}

// Runs where nothing else listens when it can: ctest starts it in a network namespace of
// its own (kendi_agi.sh). Elsewhere a port 3005 that is taken skips it; the program writes
// its start line before it opens the port, so only its end tells.
TEST(Surec, VarsayilanAdres) {
  for (const std::optional<std::string>& addr : {std::optional<std::string>(""), std::optional<std::string>()}) {
    Kopru k(Ortam{{"ADDR", addr}});
    const bool baglanildi = baglanilabilir(3005);
    const auto kod = k.durdur();
    const std::string log = k.log();
    if (kod != 0 && adresKullanimdaydi(log)) GTEST_SKIP() << "port 3005 is taken on this machine: " << log;
    EXPECT_TRUE(satirVar(log, "dinleniyor :3005 (SDLSYNC.dll exe ile aynı klasörde)")) << log;
    EXPECT_TRUE(baglanildi);
    EXPECT_EQ(kod, 0) << log;
  }
}

TEST(Surec, GeriDonusAdresiVeBaslangicSatiriBicimi) {
  Kopru k;
  const std::string log = k.log();
  const std::string beklenen = "dinleniyor 127.0.0.1:" + std::to_string(k.port()) + " (SDLSYNC.dll exe ile aynı klasörde)";
  ASSERT_TRUE(satirVar(log, beklenen)) << log;
  // "YYYY/MM/DD HH:MM:SS varnik <message>"
  const std::string satir = log.substr(0, log.find('\n'));
  ASSERT_GE(satir.size(), 27u);
  for (std::size_t i : {4u, 7u}) EXPECT_EQ(satir[i], '/') << satir;
  for (std::size_t i : {13u, 16u}) EXPECT_EQ(satir[i], ':') << satir;
  EXPECT_EQ(satir.substr(19, 8), " varnik ") << satir;
  // Redirected standard error takes the UTF-8 bytes as they are, also from varnik.exe:
  // the whole line, its "ı" as the two bytes C4 B1, a bare line feed, no UTF-16, no CR.
  EXPECT_EQ(log.substr(19, beklenen.size() + 9), " varnik " + beklenen + "\n") << log;
  EXPECT_EQ(log.find('\r'), std::string::npos) << log;
  EXPECT_EQ(log.find('\0'), std::string::npos) << log;
  EXPECT_EQ(k.durdur(), 0) << k.log();
}

// A restart on the same port right after serving kept-alive connections: one closed by
// the client, one left idle and closed by the server at its stop, so connections of the
// first run linger (TIME_WAIT) on both sides of that port. The second run must listen at
// once all the same, as a service restarted or upgraded right after work must.
TEST(Surec, HizmettenHemenSonraAyniPortaYenidenBaslar) {
  Kopru ilk;
  ASSERT_TRUE(ilk.surec().calisiyor()) << ilk.log();
  const int port = ilk.port();
  HamBaglanti acikKalan(port);
  ASSERT_TRUE(acikKalan.bagli());
  {
    HamBaglanti istemciKapatir(port);
    ASSERT_TRUE(istemciKapatir.bagli());
    for (int i = 0; i < 3; ++i) {
      for (HamBaglanti* b : {&istemciKapatir, &acikKalan}) {
        ASSERT_TRUE(b->gonder(istekMetni("GET", "/v1/terazi/bilgi")));
        const auto y = b->yanitAl(20s);
        ASSERT_TRUE(y) << ilk.log();
        EXPECT_EQ(y->durum, 400);
        EXPECT_FALSE(b->kapandi());
      }
    }
  }
  EXPECT_EQ(ilk.durdur(), 0) << ilk.log();
  EXPECT_TRUE(acikKalan.oku(5s).kapandi) << "the stop left the idle connection open";

  Kopru ikinci(Ortam{{"ADDR", "127.0.0.1:" + std::to_string(port)}});
  ASSERT_TRUE(ikinci.surec().calisiyor()) << ikinci.log();
  EXPECT_EQ(ikinci.log().find("dinlenemedi"), std::string::npos) << ikinci.log();
  const auto y = ikinci.istek("GET", "/v1/terazi/bilgi");
  ASSERT_TRUE(y) << ikinci.log();
  EXPECT_EQ(y->durum, 400);
  EXPECT_EQ(ikinci.durdur(), 0) << ikinci.log();
}

TEST(Surec, DinlenemeyenAdresCikis1) {
  // Occupy a port, then ask the program to listen there.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(s, 1), 0);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const std::string dolu = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

  for (const std::string& addr : {dolu, std::string("127.0.0.1:bir")}) {
    Kopru k(Ortam{{"ADDR", addr}}, {}, false);
    const auto cikis = k.surec().bekle(30s);
    ASSERT_TRUE(cikis) << addr;
    EXPECT_EQ(*cikis, 1) << k.log();
    const std::string log = k.log();
    EXPECT_TRUE(satirVar(log, "dinleniyor " + addr + " (SDLSYNC.dll exe ile aynı klasörde)")) << log;
    // The start line, then one fatal line.
    EXPECT_EQ(say(log, " varnik "), 2u) << log;
  }
  {
    // The port in use reads like every other system error: the system's own text for
    // the number, never a networking library's (Wine's Winsock gave "Unknown error
    // (10048)"). The native driver cannot read Windows's message table, so under Wine
    // it checks the form: a text, or the layer's "winapi error #10048".
    Kopru k(Ortam{{"ADDR", dolu}}, {}, false);
    ASSERT_TRUE(k.surec().bekle(30s));
    const std::string log = k.log();
    const std::string onEk = " varnik \"" + dolu + "\" adresi dinlenemedi: adrese bağlanılamadı: ";
    const auto i = log.find(onEk);
    ASSERT_NE(i, std::string::npos) << log;
    const std::string neden = log.substr(i + onEk.size(), log.find('\n', i) - i - onEk.size());
    if (programlar().wine()) {
      EXPECT_FALSE(neden.empty()) << log;
      EXPECT_EQ(neden.find("Unknown error"), std::string::npos) << log;
    } else {
      EXPECT_EQ(neden, std::strerror(EADDRINUSE)) << log;
    }
  }
  ::close(s);
}

// A setting of who may call the bridge that cannot be used stops the start before any port
// is opened: one line naming the variable, exit 1, and never the key itself.
TEST(Surec, KullanilamayanErisimAyariCikis1) {
  const std::string kisaAnahtar = "gizli-kisa";
  struct Durum {
    Ortam ortam;
    std::string satir;
  };
  const Durum durumlar[] = {
      {Ortam{{"VARNIK_ANAHTAR", kisaAnahtar}},
       "VARNIK_ANAHTAR geçersiz: 16 ile 256 arasında görünür ASCII karakterden oluşmalı"},
      {Ortam{{"VARNIK_IZINLI_KOKENLER", "http://localhost:8080,https://erp.example/"}},
       "VARNIK_IZINLI_KOKENLER geçersiz: \"https://erp.example/\": yol, sorgu ya da kullanıcı adı olmamalı"},
      {Ortam{{"VARNIK_IZINLI_ADLAR", "kasa pc"}},
       "VARNIK_IZINLI_ADLAR geçersiz: \"kasa pc\": harf, rakam, '-' ve '.' dışında karakter olmamalı"},
  };
  for (const auto& d : durumlar) {
    Kopru k(d.ortam, {}, false);
    const auto cikis = k.surec().bekle(30s);
    ASSERT_TRUE(cikis) << d.satir;
    EXPECT_EQ(*cikis, 1) << k.log();
    const std::string log = k.log();
    EXPECT_TRUE(satirVar(log, d.satir)) << log;
    EXPECT_EQ(say(log, " varnik "), 1u) << log;
    EXPECT_EQ(log.find("dinleniyor"), std::string::npos) << log;
    EXPECT_EQ(log.find(kisaAnahtar), std::string::npos) << log;
  }
}

TEST(Surec, AnahtarliIstek) {
  const std::string anahtar = "surec-anahtari-5b8e1f0c3a97";
  Kopru k(Ortam{{"VARNIK_ANAHTAR", anahtar}});
  ASSERT_TRUE(k.surec().calisiyor()) << k.log();
  auto y = k.istek("GET", "/v1/durum");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 401);
  EXPECT_EQ(y->basliklar["www-authenticate"], "Bearer realm=\"varnik\"");
  HamBaglanti b(k.port());
  ASSERT_TRUE(b.gonder(istekMetni("GET", "/v1/durum", {}, "Authorization: Bearer " + anahtar + "\r\n")));
  y = b.yanitAl(30s);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200);
  EXPECT_NE(y->govde.find("\"anahtarGerekli\":true"), std::string::npos) << y->govde;
  EXPECT_EQ(k.durdur(), 0) << k.log();
  EXPECT_EQ(k.log().find(anahtar), std::string::npos) << k.log();
}

TEST(Surec, KutuphaneYoksaPortAcilmaz) {
  const Programlar p = programlar();
  const fs::path klasor = calismaKlasoru() / "kutuphanesiz";
  fs::remove_all(klasor);
  fs::create_directories(klasor);
  fs::copy_file(p.kopruKlasoru / p.kopruAdi(), klasor / p.kopruAdi());
  Kopru k({}, klasor, false);
  const auto cikis = k.surec().bekle(30s);
  ASSERT_TRUE(cikis);
  EXPECT_EQ(*cikis, 1);
  const std::string log = k.log();
  EXPECT_EQ(log.find("dinleniyor"), std::string::npos) << log;
  EXPECT_NE(log.find("SDLSYNC.dll bulunamadı ("), std::string::npos) << log;
  EXPECT_NE(log.find("SDLSYNC.dll); exe ile aynı klasörde olmalı\n"), std::string::npos) << log;
  EXPECT_EQ(say(log, " varnik "), 1u) << log;
  EXPECT_FALSE(baglanilabilir(k.port()));
}

TEST(Surec, AjanBaslamazsaUyariVeSonraIyilesme) {
  TeraziSim terazi;
  const fs::path ayar = calismaKlasoru() / "sim.ayar";
  std::ofstream(ayar) << "SDLSYNC_SIM_AJAN_BASLAT_HATA=0\n";
  Kopru k(Ortam{{"SDLSYNC_SIM_AYAR", ayar.string()}});
  ASSERT_TRUE(satirVar(k.log(), "iletişim servisi başlatılamadı, istekler 503 dönebilir: "
                                "iletişim servisi başlatılamadı: bilinmeyen hata"))
      << k.log();
  const std::string hedef = "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(terazi.port());
  auto y = k.istek("GET", hedef);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 503);
  EXPECT_EQ(y->govde, "{\"basarili\":false,\"hataMesaji\":\"servis hazır değil: iletişim servisi başlatılamadı: "
                      "bilinmeyen hata\"}\n");
  std::ofstream(ayar, std::ios::trunc) << "";
  y = k.istek("GET", hedef);
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200) << y->govde;
  EXPECT_EQ(k.durdur(), 0) << k.log();
}

TEST(Surec, KesmeCalisanIslemiKesmez) {
  TeraziSim terazi({"--gecikme-ms", "3000"});
  Kopru k;
  const std::string hedef = "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(terazi.port());
  auto yanit = std::async(std::launch::async, [&] { return k.istek("GET", hedef); });
  std::this_thread::sleep_for(500ms);
  const auto bas = std::chrono::steady_clock::now();
  k.surec().sinyal(SIGINT);
  // New connections are refused at once.
  EXPECT_TRUE(bekleKadar([&] { return !baglanilabilir(k.port()); }, 2s));
  k.surec().sinyal(SIGINT);  // a second interrupt does not end it early
  auto y = yanit.get();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->durum, 200) << y->govde;
  const auto cikis = k.surec().bekle(30s);
  ASSERT_TRUE(cikis);
  EXPECT_EQ(*cikis, 0) << k.log();
  EXPECT_GE(std::chrono::steady_clock::now() - bas, 2s);
}

}  // namespace
}  // namespace varnik::test
