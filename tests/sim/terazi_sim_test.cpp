// terazi-sim on its own: the --kayit JSON text, the command line, the scale's state,
// and the process (ready line, orderly stop on a signal, exit codes).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "sim/ortak/protokol.hpp"
#include "sim/terazi/kayit_json.hpp"
#include "sim/terazi/secenekler.hpp"
#include "sim/terazi/terazi.hpp"

extern char** environ;

namespace varnik::sim {
namespace {

TEST(KayitJson, Metinler) {
  const std::vector<std::pair<std::string, std::string>> durumlar = {
      {"", R"("")"},
      {"düz ASCII", R"("düz ASCII")"},
      {"\"\\/", R"("\"\\/")"},
      {"\t\r\n\b\f", R"("\t\r\n\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"Şİğ€😀", R"("Şİğ€😀")"},
      {"\xFF", R"("\ufffd")"},
      {"a\x80z", R"("a\ufffdz")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},         // overlong '/'
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // a surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"x\xE2\x82", R"("x\ufffd\ufffd")"},       // cut off at the end
      {"\xE2\x82\xAC\xE2\x82", R"("€\ufffd\ufffd")"},
      {"\xDE\xFD", R"("\ufffd\ufffd")"},         // ANSI Turkish, never converted
  };
  for (const auto& [bayt, json] : durumlar) EXPECT_EQ(jsonMetni(bayt), json) << testing::PrintToString(bayt);
}

// A product with no fields stays in the list as {}, and an empty list still writes "urunler":[],
// so a reader can tell an empty send from a task that carries no products. For task 2 a body that
// can't be decoded turns into a "hata" line; for task 61 the body has no influence on the line.
TEST(KayitJson, Satirlar) {
  EXPECT_EQ(urunKaydiSatiri(2, {{{2, "1"}, {16, "a\"b"}}, {}, {{-4, ""}}}),
            R"({"gorev":2,"urunler":[{"2":"1","16":"a\"b"},{},{"-4":""}]})");
  EXPECT_EQ(urunKaydiSatiri(2, {}), R"({"gorev":2,"urunler":[]})");
  EXPECT_EQ(gorevSatiri(92), R"({"gorev":92})");
  EXPECT_EQ(Terazi::kayitSatiri(2, "bozuk"), R"({"gorev":2,"hata":"bozuk veri"})");
  EXPECT_EQ(Terazi::kayitSatiri(61, "ne olursa"), R"({"gorev":61})");
}

// Takes a vector by value so that the tests can write a command line as a braced list.
std::expected<Secenekler, std::string> coz(std::vector<std::string_view> a) { return secenekleriCoz(a); }

TEST(Secenekler, Gecerli) {
  auto s = coz({"--port", "3001", "--kayit", "k.jsonl", "--gecikme-ms", "250", "--urun-gecikme-ms", "2", "--sessiz",
                "--kapat", "--hata", "4:-17", "--bilgi", "b.txt", "--ebeveyn-port", "9"});
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->port, 3001);
  EXPECT_EQ(s->kayit, "k.jsonl");
  EXPECT_EQ(s->bilgi, "b.txt");
  EXPECT_EQ(s->gecikme, std::chrono::milliseconds(250));
  EXPECT_EQ(s->urunGecikme, std::chrono::milliseconds(2));
  EXPECT_TRUE(s->sessiz);
  EXPECT_TRUE(s->kapat);
  EXPECT_EQ(s->hata, (HataYaniti{4, -17}));
  EXPECT_EQ(s->ebeveynPort, 9);
  EXPECT_FALSE(s->yardim);

  auto yalin = coz({"--port", "0"});
  ASSERT_TRUE(yalin.has_value());
  EXPECT_EQ(yalin->port, 0);
  EXPECT_FALSE(yalin->hata || yalin->kayit || yalin->bilgi || yalin->ebeveynPort || yalin->sessiz || yalin->kapat);
  EXPECT_EQ(yalin->urunGecikme.count(), 0);
  EXPECT_TRUE(coz({"--help"}).value().yardim);
}

TEST(Secenekler, Gecersiz) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> durumlar = {
      {{}, "--port gerekli"},
      {{"--kayit", "k"}, "--port gerekli"},
      {{"--port"}, "--port bir değer ister"},
      {{"--port", "65536"}, "--port için geçersiz değer: 65536"},
      {{"--port", "-1"}, "--port için geçersiz değer: -1"},
      {{"--port", "1", "--hata", "4"}, "--hata için geçersiz değer: 4"},
      {{"--port", "1", "--hata", "4:x"}, "--hata için geçersiz değer: 4:x"},
      {{"--port", "1", "--gecikme-ms", "-5"}, "--gecikme-ms için geçersiz değer: -5"},
      {{"--port", "1", "--urun-gecikme-ms", "2.5"}, "--urun-gecikme-ms için geçersiz değer: 2.5"},
      {{"--port", "1", "--urun-gecikme-ms"}, "--urun-gecikme-ms bir değer ister"},
      {{"--port", "1", "--ebeveyn-port", "0"}, "--ebeveyn-port için geçersiz değer: 0"},
      {{"--port", "1", "--kayit", ""}, "--kayit için geçersiz değer: "},
      {{"--port", "1", "--sesiz"}, "bilinmeyen seçenek: --sesiz"},
      {{"--port=1"}, "bilinmeyen seçenek: --port=1"},
  };
  for (const auto& [argumanlar, hata] : durumlar) {
    auto s = coz(argumanlar);
    ASSERT_FALSE(s.has_value()) << hata;
    EXPECT_EQ(s.error(), hata);
  }
}

TEST(TeraziDurumu, SaklarSilerSayar) {
  // No forced error and no information file, so the answers come from the scale's own state.
  Terazi t(std::nullopt, std::nullopt);
  // Asks anew at each call, so the last field of the answer shows the count at that moment.
  auto bilgi = [&] { return t.isle(61, "").govde; };
  EXPECT_EQ(t.isle(2, protokol::urunleriYaz({{{2, "1"}}, {{2, "2"}}, {{16, "PLU'suz"}}})).gorevHatasi, 0);
  EXPECT_EQ(t.urunSayisi(), 3u);
  EXPECT_EQ(bilgi(), "INF\t0\tTERAZI-SIM\t1.0\t3\r\n");
  // Product "1" is sent again and replaces the stored one: the count stays 3 instead of going to
  // 4. The product without field 2 was counted as well.
  EXPECT_EQ(t.isle(2, protokol::urunleriYaz({{{2, "1"}, {16, "yeni"}}})).gorevHatasi, 0);
  EXPECT_EQ(t.urunSayisi(), 3u);
  // A body that can't be decoded gives 4 and an unknown task 2; neither touches the three stored
  // products, which task 92 then clears.
  EXPECT_EQ(t.isle(2, "bozuk").gorevHatasi, 4);
  EXPECT_EQ(t.isle(7, "").gorevHatasi, 2);
  EXPECT_EQ(t.urunSayisi(), 3u);
  EXPECT_EQ(t.isle(92, "").gorevHatasi, 0);
  EXPECT_EQ(t.urunSayisi(), 0u);
}

// What --urun-gecikme-ms multiplies: the products of a send, nothing for other tasks.
TEST(TeraziDurumu, GonderilenUrunSayisi) {
  const std::string uc = protokol::urunleriYaz({{{2, "1"}}, {{2, "2"}}, {{16, "PLU'suz"}}});
  EXPECT_EQ(Terazi::gonderilenUrunSayisi(2, uc), 3u);
  EXPECT_EQ(Terazi::gonderilenUrunSayisi(2, "bozuk"), 0u);
  EXPECT_EQ(Terazi::gonderilenUrunSayisi(92, uc), 0u);
  EXPECT_EQ(Terazi::gonderilenUrunSayisi(61, ""), 0u);
}

// With a forced error each task here gets both codes back and has no effect: the product is not
// stored and the information answer has no body.
TEST(TeraziDurumu, HataHerSeyiDurdurur) {
  Terazi t(HataYaniti{5, 33}, std::nullopt);
  TeraziYaniti y = t.isle(2, protokol::urunleriYaz({{{2, "1"}}}));
  EXPECT_EQ(y.gorevHatasi, 5);
  EXPECT_EQ(y.sistemHatasi, 33);
  EXPECT_EQ(t.urunSayisi(), 0u);
  EXPECT_TRUE(t.isle(61, "").govde.empty());
}

TEST(TeraziDurumu, KaybolanBilgiDosyasi) {
  // A missing file does not stop the construction; the failure appears in the answer to task 61.
  // The program itself refuses such a path at start with exit code 1, as CikisKodlari checks.
  Terazi t(std::nullopt, std::string("/nonexistent/terazi-sim-bilgi.txt"));
  TeraziYaniti y = t.isle(61, "");
  EXPECT_EQ(y.gorevHatasi, 1);
  EXPECT_NE(y.sistemHatasi, 0);
}

// The program itself, started with a pipe on stdout.
class Surec {
 public:
  explicit Surec(std::vector<std::string> argumanlar) {
    int boru[2];
    EXPECT_EQ(::pipe(boru), 0);
    posix_spawn_file_actions_t e;
    // The child carries these actions out in the order they are added, before the program runs.
    posix_spawn_file_actions_init(&e);
    posix_spawn_file_actions_adddup2(&e, boru[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&e, boru[0]);
    posix_spawn_file_actions_addopen(&e, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = VARNIK_TERAZI_SIM;
    std::vector<char*> argv{program.data()};
    for (std::string& a : argumanlar) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Moving the vector hands over its storage without moving the strings in it, so the pointers
    // already collected in argv stay valid.
    argumanlar_ = std::move(argumanlar);
    // posix_spawn returns the error number itself, so 0 means that the child was started.
    EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &e, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&e);
    ::close(boru[1]);
    cikti_ = boru[0];
  }
  ~Surec() {
    // A failed start leaves pid_ at -1, and kill with -1 would signal every process we may signal.
    // After bekle the number is free for reuse and must not be signalled either.
    if (pid_ > 0 && !bitti_) {
      ::kill(pid_, SIGKILL);
      bekle();
    }
    ::close(cikti_);
  }
  // One line of stdout, or "" when none comes within 20 s.
  std::string satir() {
    std::string s;
    char c;
    while (true) {
      pollfd p{cikti_, POLLIN, 0};
      // Reading a single byte at a time leaves whatever follows the newline in the pipe for the
      // next call. The 20 s start again with each byte, and at the end of output the part read so
      // far is returned.
      if (::poll(&p, 1, 20000) <= 0 || ::read(cikti_, &c, 1) != 1) return s;
      if (c == '\n') return s;
      s += c;
    }
  }
  // Returns only at end of file, that is, once every write end is closed. The constructor closes
  // ours, so the child's exit ends the loop; a child that keeps running would block it.
  std::string hepsi() {
    std::string s;
    char tampon[512];
    ssize_t n;
    while ((n = ::read(cikti_, tampon, sizeof tampon)) > 0) s.append(tampon, static_cast<std::size_t>(n));
    return s;
  }
  void isaret(int s) { ::kill(pid_, s); }
  // The exit status, or -1 after a signal.
  int bekle() {
    int durum = 0;
    ::waitpid(pid_, &durum, 0);
    // The child is reaped now, which tells the destructor to leave the process number alone.
    bitti_ = true;
    return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
  }

 private:
  pid_t pid_ = -1;
  int cikti_ = -1;
  bool bitti_ = false;
  std::vector<std::string> argumanlar_;
};

// A client connection that has sent a task and waits for the answer.
class Istemci {
 public:
  // Close-on-exec keeps this connection out of simulators started later.
  explicit Istemci(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string istek = protokol::istekBasligiYaz({61, 0});
    // MSG_NOSIGNAL turns a connection closed by the scale into a failed check instead of a SIGPIPE
    // that ends the test program.
    EXPECT_EQ(::send(fd_, istek.data(), istek.size(), MSG_NOSIGNAL), static_cast<ssize_t>(istek.size()));
  }
  ~Istemci() { ::close(fd_); }

 private:
  int fd_;
};

std::uint16_t hazirPortu(const std::string& hazir) {
  return static_cast<std::uint16_t>(std::stoi(hazir.substr(hazir.rfind(':') + 1)));
}

TEST(TeraziSureci, IsaretleDuzgunDurur) {
  for (int isaret : {SIGTERM, SIGINT}) {
    Surec s({"--port", "0"});
    // Waiting for the ready line comes before the signal: one that arrived before the program had
    // set up its handling would kill it, and bekle would return -1.
    std::string hazir = s.satir();
    ASSERT_EQ(hazir.rfind("terazi-sim dinliyor 127.0.0.1:", 0), 0u) << hazir;
    EXPECT_NE(hazirPortu(hazir), 0) << "--port 0 reports the port it got";
    s.isaret(isaret);
    EXPECT_EQ(s.bekle(), 0) << strsignal(isaret);
  }
}

// A silent scale with a client waiting on it still stops: the connection's thread
// notices the stop instead of waiting for the client.
TEST(TeraziSureci, BekleyenIstemciDurmayiEngellemez) {
  Surec s({"--port", "0", "--sessiz"});
  std::string hazir = s.satir();
  ASSERT_FALSE(hazir.empty());
  Istemci i(hazirPortu(hazir));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the scale read the task
  s.isaret(SIGTERM);
  EXPECT_EQ(s.bekle(), 0);
}

TEST(TeraziSureci, CikisKodlari) {
  struct Durum {
    std::vector<std::string> argumanlar;
    int kod;
  };
  // Code 2 stands for a bad command line and 1 for a failure to start. Each row must end by
  // itself, because hepsi waits for the end of the output; a row that left the scale listening
  // would never finish.
  const std::vector<Durum> durumlar = {
      {{"--help"}, 0},
      {{"--port", "0", "--help"}, 0},
      {{"--bilinmeyen"}, 2},
      {{}, 2},
      {{"--port", "0", "--bilgi", "/nonexistent/bilgi.txt"}, 1},
      {{"--port", "0", "--kayit", "/nonexistent/dizin/k.jsonl"}, 1},
  };
  for (const Durum& d : durumlar) {
    Surec s(d.argumanlar);
    // The output is drained before the wait, so the child can't block on a full pipe while we wait
    // for it.
    const std::string cikti = s.hepsi();
    EXPECT_EQ(s.bekle(), d.kod) << testing::PrintToString(d.argumanlar);
    if (d.kod == 0) {
      EXPECT_EQ(cikti.rfind("kullanım: terazi-sim --port P", 0), 0u) << cikti;
    }
  }
}

TEST(TeraziSureci, KullanilanPort) {
  Surec ilk({"--port", "0"});
  std::string hazir = ilk.satir();
  ASSERT_FALSE(hazir.empty());
  // The first scale is still running here and holds the port, which the second is told to use.
  Surec ikinci({"--port", std::to_string(hazirPortu(hazir))});
  EXPECT_EQ(ikinci.bekle(), 1) << "a port in use is a start-up failure";
  ilk.isaret(SIGTERM);
  EXPECT_EQ(ilk.bekle(), 0);
}

}  // namespace
}  // namespace varnik::sim
