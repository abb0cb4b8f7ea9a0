// The agent and its tasks through the loaded library, where no scale has to answer:
// lifecycle, task ends decided before any connection, the callback modes, Stop and
// Destroy with a callback pending, and the agent fault switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "tests/sim/yardimci.hpp"

namespace varnik::sim::test {
namespace {

using namespace std::chrono_literals;

// A task code the library answers with kDesteklenmeyenIslem. It ends without a connection, so the
// lifecycle and callback tests need no peer.
constexpr Kelime kBilinmeyenGorev = 7;

// Adds two helpers to SimTest: a task that finishes by itself, whose connection number is then
// used to look up its callbacks, and a reader for the library's call log.
class Ajan : public SimTest {
 protected:
  // A task that ends at once without any network: an unsupported task code.
  std::uint32_t hemenBitenGorev(Kelime ajan) { return baglan(ajan, kBilinmeyenGorev, yol("yok.txt"), "127.0.0.1", 1); }

  // Returns the first word of each log line, in file order, so that tests compare the calls made
  // and not their arguments.
  std::vector<std::string> cagriAdlari(const std::string& dosya) {
    std::vector<std::string> adlar;
    std::string icerik = dosyaOku(dosya);
    std::size_t bas = 0;
    while (bas < icerik.size()) {
      std::size_t son = icerik.find('\n', bas);
      std::string satir = icerik.substr(bas, son - bas);
      // A line without a space is kept whole, because find then gives npos and substr takes
      // everything.
      adlar.push_back(satir.substr(0, satir.find(' ')));
      bas = son + 1;
    }
    return adlar;
  }
};

// Walks one agent through create, start, stop, restart and destroy. HasStarted has to drop to 0 as
// soon as Stop returns, before Wait is called.
TEST_F(Ajan, BaslarDurur) {
  Kelime a = k().Create_SDL_TcpAgent();
  ASSERT_NE(a, 0u);
  EXPECT_EQ(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_NE(k().SDL_Agent_Start(a, adres(""), 1), 0u);
  EXPECT_NE(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_NE(k().SDL_Agent_Start(a, adres(""), 1), 0u);  // starting a running agent is harmless
  k().SDL_Agent_Stop(a);
  EXPECT_EQ(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_NE(k().SDL_Agent_Wait(a, 3000), 0u);
  EXPECT_NE(k().SDL_Agent_Start(a, adres(""), 1), 0u);  // and it can be started again
  EXPECT_NE(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_NE(k().Destroy_SDL_TcpAgent(a), 0u);
  // Clearing the last error first shows that the invalid-handle code comes from this call on the
  // destroyed agent and not from an earlier one.
  sonHataYaz(0);
  EXPECT_EQ(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_EQ(sonHata(), static_cast<std::uint32_t>(gecersizTutamakKodu()));
}

// One valid task is offered with a single thing wrong at a time, so each refusal can be put down
// to that one cause.
TEST_F(Ajan, BaglanmaOnkosullari) {
  Kelime a = k().Create_SDL_TcpAgent();
  Kelime gorev = k().Create_SDLTask(kBilinmeyenGorev, adres(yol("x")), adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1);
  ASSERT_NE(gorev, 0u);
  std::uint32_t no = 0;
  const Kelime noAdresi = reinterpret_cast<Kelime>(&no);
  sonHataYaz(0);
  EXPECT_EQ(k().SDL_Agent_Connect(a, noAdresi, gorev), 0u) << "the agent has not been started";
  EXPECT_NE(sonHata(), 0u);
  k().SDL_Agent_Start(a, adres(""), 1);
  EXPECT_EQ(k().SDL_Agent_Connect(a, 0, gorev), 0u) << "no id word";
  EXPECT_EQ(k().SDL_Agent_Connect(a, noAdresi, a), 0u) << "an agent is no task";
  EXPECT_EQ(k().SDL_Agent_Connect(gorev, noAdresi, gorev), 0u) << "a task is no agent";
  // No refused Connect may have written a connection number.
  EXPECT_EQ(no, 0u);
  // Create_SDLTask needs both texts.
  EXPECT_EQ(k().Create_SDLTask(2, 0, adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1), 0u);
  EXPECT_EQ(k().Create_SDLTask(2, adres(yol("x")), 0, 1, 0, Bildirimler::adres(), 1), 0u);
  k().Destroy_SDL_TcpAgent(a);
}

TEST_F(Ajan, GorevMetinleriKopyalanir) {
  Kelime a = calisanAjan();
  std::string ip = "127.0.0.1";
  std::string dosya = yol("yok.txt");
  Kelime gorev = k().Create_SDLTask(kGorevTumunuSil, adres(dosya), adres(ip), 0, 0, Bildirimler::adres(), 1);
  ASSERT_NE(gorev, 0u);
  // The caller may reuse its buffers at once: the task keeps its own copies.
  std::fill(ip.begin(), ip.end(), 'x');
  // This name exists on disk, so a task that picked it up would get past the missing-file check
  // and not end with kDosyaYok.
  dosya = yol("var.txt");
  dosyaYaz(dosya, "");
  std::uint32_t no = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  EXPECT_EQ(tamamlanma(no).TaskError, kDosyaYok) << "the task must still name the path it was given";
}

// Ends that are decided before or without a connection. The port is one nobody
// listens on, so a task that wrongly tried to connect would end with a refusal instead.
// The addresses outside 127/8 (192.0.2.1, 10.0.0.1) are refused by the stand-in before
// it opens a socket: the network-unreachable code they must end with comes from that
// check alone.
TEST_F(Ajan, BaglantisizBitenGorevler) {
  const std::uint16_t bos = bosPort();
  // The three files share the byte order mark and the blank line. The first has no header, the
  // second has a header ending in 0 and no row, and the third has a header ending in 1 and one
  // row.
  dosyaYaz(yol("copl.txt"), "\xEF\xBB\xBF\r\nbu bir paket değil\r\n");
  dosyaYaz(yol("bos_paket.txt"), "\xEF\xBB\xBF\r\nSDLSIM-PAKET\t1\t2\t0\r\n");
  dosyaYaz(yol("paket.txt"), "\xEF\xBB\xBF\r\nSDLSIM-PAKET\t1\t2\t1\r\n2=1\r\n");
  // One row of the table: the task to start and the record it must end with. A sistemHatasi of 0
  // demands exactly 0, while an empty one accepts whatever non-zero code the platform gives.
  struct Durum {
    const char* ad;
    Kelime kod;
    std::string dosya;
    std::string ip;
    std::uint16_t port;
    std::int32_t gorevHatasi;
    std::optional<std::int32_t> sistemHatasi;  // empty: any non-zero code
    std::uint32_t sayilan;
  };
  const std::vector<Durum> durumlar = {
      {"bilinmeyen görev", kBilinmeyenGorev, yol("paket.txt"), "127.0.0.1", bos, kDesteklenmeyenIslem, 0, 0},
      {"paket dosyası yok", kGorevUrunGonder, yol("yok.txt"), "127.0.0.1", bos, kDosyaYok, std::nullopt, 0},
      {"paket bozuk", kGorevUrunGonder, yol("copl.txt"), "127.0.0.1", bos, kBozukVeri, 0, 0},
      {"paket boş", kGorevUrunGonder, yol("bos_paket.txt"), "127.0.0.1", bos, kVeriBos, 0, 0},
      {"silme dosyası yok", kGorevTumunuSil, yol("yok.txt"), "127.0.0.1", bos, kDosyaYok, std::nullopt, 0},
      {"yerel ağ dışı", kGorevUrunGonder, yol("paket.txt"), "192.0.2.1", 3001, kVeriGonderilemedi, agErisilemezKodu(), 1},
      {"özel ağ", kGorevBilgiAl, yol("bilgi.txt"), "10.0.0.1", 3001, kVeriGonderilemedi, agErisilemezKodu(), 0},
      {"geçersiz adres", kGorevBilgiAl, yol("bilgi.txt"), "256.0.0.1", 3001, kVeriGonderilemedi, std::nullopt, 0},
      {"ad, adres değil", kGorevBilgiAl, yol("bilgi.txt"), "localhost", 3001, kVeriGonderilemedi, std::nullopt, 0},
      {"port 0", kGorevBilgiAl, yol("bilgi.txt"), "127.0.0.1", 0, kVeriGonderilemedi, std::nullopt, 0},
      {"kimse dinlemiyor", kGorevBilgiAl, yol("bilgi.txt"), "127.0.0.1", bos, kVeriGonderilemedi, baglantiReddiKodu(), 0},
      {"127/8 yerel", kGorevTumunuSil, yol("paket.txt"), "127.1.2.3", bos, kVeriGonderilemedi, baglantiReddiKodu(), 0},
  };
  Kelime a = calisanAjan();
  for (const Durum& d : durumlar) {
    const std::uint32_t no = baglan(a, d.kod, d.dosya, d.ip, d.port);
    // Each task is awaited before the next starts, so the rows cannot affect one another's result.
    GorevKaydi r = tamamlanma(no);
    EXPECT_EQ(r.TaskError, d.gorevHatasi) << d.ad;
    if (d.sistemHatasi) {
      EXPECT_EQ(r.SysErrorCode, *d.sistemHatasi) << d.ad;
    } else {
      EXPECT_NE(r.SysErrorCode, 0) << d.ad;
    }
    EXPECT_EQ(r.ControlCode, d.kod) << d.ad;
    EXPECT_EQ(r.TaskState, kDurumBitti) << d.ad;
    EXPECT_EQ(r.ConnID, no) << d.ad;
    EXPECT_EQ(r.Port, d.port) << d.ad;
    EXPECT_EQ(r.DataCounted, d.sayilan) << d.ad;
    EXPECT_EQ(r.DataCur, 0u) << d.ad;
  }
  // Several rows above name this path for kGorevBilgiAl and all of them fail, so one check after
  // the loop covers them.
  EXPECT_FALSE(std::filesystem::exists(yol("bilgi.txt"))) << "a failed information task writes no file";
}

TEST_F(Ajan, PortAlt16Bit) {
  Kelime a = calisanAjan();
  // 0x10000 | 0: the library must use the low 16 bits only, which make port 0.
  Kelime gorev = k().Create_SDLTask(kGorevBilgiAl, adres(yol("b")), adres("127.0.0.1"), 0x10000, 0,
                                    Bildirimler::adres(), 1);
  std::uint32_t no = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  GorevKaydi r = tamamlanma(no);
  // The record shows the cut value as well: 0x10000 keeps 0 in its low 16 bits, and the task ends
  // like the port 0 row of the table above.
  EXPECT_EQ(r.Port, 0u);
  EXPECT_EQ(r.TaskError, kVeriGonderilemedi);
}

// Both agents draw their numbers from one rising sequence, so a number identifies a connection
// across agents.
TEST_F(Ajan, BaglantiNumaralariArtar) {
  Kelime a = calisanAjan();
  Kelime b = calisanAjan();
  // A braced list is evaluated from left to right, so the order in the vector is the order of the
  // calls on a, b and a.
  std::vector<std::uint32_t> nolar = {hemenBitenGorev(a), hemenBitenGorev(b), hemenBitenGorev(a)};
  EXPECT_TRUE(std::is_sorted(nolar.begin(), nolar.end()));
  // is_sorted also accepts equal neighbours; the set size is what rules out duplicates.
  EXPECT_EQ(std::set<std::uint32_t>(nolar.begin(), nolar.end()).size(), nolar.size());
  for (std::uint32_t no : nolar) EXPECT_EQ(tamamlanma(no).ConnID, no);
}

// Connect does not use up the task handle: each connection made with it gets its own number and
// its own completion.
TEST_F(Ajan, AyniGorevIkiKezBaglanir) {
  Kelime a = calisanAjan();
  Kelime gorev = k().Create_SDLTask(kBilinmeyenGorev, adres(yol("x")), adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1);
  std::uint32_t ilk = 0, ikinci = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&ilk), gorev), 0u);
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&ikinci), gorev), 0u);
  EXPECT_NE(ilk, ikinci);
  EXPECT_EQ(tamamlanma(ilk).TaskError, kDesteklenmeyenIslem);
  EXPECT_EQ(tamamlanma(ikinci).TaskError, kDesteklenmeyenIslem);
}

TEST_F(Ajan, GeriCagirmaKipleri) {
  struct Durum {
    std::string kip;
    std::vector<std::pair<Kelime, bool>> beklenen;  // state, with a record
  };
  // Each mode is listed with the callbacks it must produce, in order. For example "durum:3" puts a
  // callback with state 3 before the final one, "bos" sends the final state without a record, and
  // "hic" sends nothing.
  const std::vector<Durum> durumlar = {
      {"", {{kDurumBitti, true}}},
      {"erken", {{kDurumBitti, true}}},
      {"gec:10", {{kDurumBitti, true}}},
      {"iki", {{kDurumBitti, true}, {kDurumBitti, true}}},
      {"durum:3", {{3, true}, {kDurumBitti, true}}},
      {"bos", {{kDurumBitti, false}}},
      {"hic", {}},
  };
  Kelime a = calisanAjan();
  for (const Durum& d : durumlar) {
    ayar({"SDLSYNC_SIM_GERI_CAGIRMA=" + d.kip});
    const std::uint32_t no = hemenBitenGorev(a);
    // The mode is switched off as soon as Connect is back, so the expected counts rely on the
    // connection having taken it up by then.
    ayar({});
    // Once the agent's threads are done, every callback there will be has been made.
    ASSERT_NE(k().SDL_Agent_Wait(a, 20000), 0u) << d.kip;
    // This is a snapshot and does not wait. Waiting for a completion would not work here, since
    // "hic" never delivers one; the Wait above makes the snapshot complete instead.
    std::vector<Bildirim> gelen = Bildirimler::hepsi().simdiki(no);
    ASSERT_EQ(gelen.size(), d.beklenen.size()) << d.kip;
    for (std::size_t i = 0; i < gelen.size(); ++i) {
      EXPECT_EQ(gelen[i].durum, d.beklenen[i].first) << d.kip << " #" << i;
      ASSERT_EQ(gelen[i].kayit.has_value(), d.beklenen[i].second) << d.kip << " #" << i;
      if (gelen[i].kayit) {
        EXPECT_EQ(gelen[i].kayit->TaskState, d.beklenen[i].first) << d.kip;
        // The error is already in the early record of "durum:3", not just in the final one.
        EXPECT_EQ(gelen[i].kayit->TaskError, kDesteklenmeyenIslem) << d.kip;
      }
    }
  }
}

TEST_F(Ajan, ErkenGeriCagirmaConnectDonmedenGelir) {
  Kelime a = calisanAjan();
  ayar({"SDLSYNC_SIM_GERI_CAGIRMA=erken"});
  const std::uint32_t no = hemenBitenGorev(a);
  // Nothing waits between Connect and this snapshot, so the callback must have run before Connect
  // returned.
  EXPECT_EQ(Bildirimler::hepsi().simdiki(no).size(), 1u);
}

TEST_F(Ajan, GecGeriCagirmaStopIleKisalir) {
  Kelime a = calisanAjan();
  // The delay is meant to outlast the test, so a completion can only come from Stop cutting it
  // short. That is why the empty snapshot and the failed Wait are checked before Stop is called.
  ayar({"SDLSYNC_SIM_GERI_CAGIRMA=gec:600000"});
  const std::uint32_t no = hemenBitenGorev(a);
  EXPECT_TRUE(Bildirimler::hepsi().simdiki(no).empty());
  EXPECT_EQ(k().SDL_Agent_Wait(a, 50), 0u) << "a callback is still pending";
  k().SDL_Agent_Stop(a);
  EXPECT_EQ(tamamlanma(no).TaskError, kDesteklenmeyenIslem);
  EXPECT_NE(k().SDL_Agent_Wait(a, 20000), 0u);
}

TEST_F(Ajan, DestroyBekleyenGeriCagirmayiDonmedenYapar) {
  Kelime a = k().Create_SDL_TcpAgent();
  k().SDL_Agent_Start(a, adres(""), 1);
  ayar({"SDLSYNC_SIM_GERI_CAGIRMA=gec:600000"});
  const std::uint32_t no = hemenBitenGorev(a);
  // Clearing the setting does not release the callback already pending; it keeps its long delay
  // until Destroy.
  ayar({});
  EXPECT_NE(k().Destroy_SDL_TcpAgent(a), 0u);
  // Destroy joined the thread: the callback was made before it returned, and no other.
  EXPECT_EQ(Bildirimler::hepsi().simdiki(no).size(), 1u);
}

// The callback destroys its own agent: Destroy cannot wait for the thread it runs on,
// but that thread must make no further callback (mode "iki" would make a second one).
std::atomic<Kelime> yokEdilecekAjan{0};
std::atomic<int> yokEdenCagrilar{0};
// The counter goes up before Destroy, so it is current once the agent is seen to be gone.
// exchange(0) gives the handle out once: a second callback would pass 0 and be noticed by the
// counter alone.
Kelime SDLSIM_CAGRI ajaniYokEden(Kelime, Kelime, Kelime, Kelime, Kelime) {
  ++yokEdenCagrilar;
  kutuphane().Destroy_SDL_TcpAgent(yokEdilecekAjan.exchange(0));
  return 0;
}

TEST_F(Ajan, GeriCagirmaKendiAjaniniYokEder) {
  Kelime a = k().Create_SDL_TcpAgent();
  k().SDL_Agent_Start(a, adres(""), 1);
  // The handle and the counter are set before Connect because the callback may run on the agent's
  // thread before Connect returns.
  yokEdilecekAjan = a;
  yokEdenCagrilar = 0;
  ayar({"SDLSYNC_SIM_GERI_CAGIRMA=iki"});
  Kelime gorev = k().Create_SDLTask(kBilinmeyenGorev, adres(yol("x")), adres("127.0.0.1"), 1, 0,
                                    reinterpret_cast<Kelime>(&ajaniYokEden), 1);
  std::uint32_t no = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  // Polls for up to 200 x 10 ms, about two seconds. Asking about a destroyed agent is allowed:
  // HasStarted answers 0 for an invalid handle, as BaslarDurur checks.
  for (int i = 0; i < 200 && k().SDL_Agent_HasStarted(a) != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(k().SDL_Agent_HasStarted(a), 0u) << "the callback destroyed the agent";
  std::this_thread::sleep_for(300ms);  // room for a second callback that must not come
  EXPECT_EQ(yokEdenCagrilar.load(), 1);
}

// With a callback address of 0 the task must still run to its end. No record can arrive, so a
// successful Wait is the evidence.
TEST_F(Ajan, GeriCagirmasizGorev) {
  Kelime a = calisanAjan();
  Kelime gorev = k().Create_SDLTask(kBilinmeyenGorev, adres(yol("x")), adres("127.0.0.1"), 1, 0, 0, 1);
  ASSERT_NE(gorev, 0u);
  std::uint32_t no = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  EXPECT_NE(k().SDL_Agent_Wait(a, 20000), 0u);
}

TEST_F(Ajan, DisconnectBilinmeyenBaglanti) {
  Kelime a = calisanAjan();
  const std::uint32_t no = hemenBitenGorev(a);
  tamamlanma(no);
  // The callback can arrive while the agent's thread is still finishing. Waiting for the thread
  // makes sure the connection is over before Disconnect is tried on its number.
  k().SDL_Agent_Wait(a, 20000);
  EXPECT_EQ(k().SDL_Agent_Disconnect(a, no, 1), 0u) << "that exchange is over";
  EXPECT_EQ(k().SDL_Agent_Disconnect(a, 0xFFFFFFF0u, 1), 0u);
}

// Each switch makes one call fail with the last error it names, and the same call must work again
// once the switch is cleared.
TEST_F(Ajan, HataAnahtarlari) {
  // The agents and the task are created before a switch is set, so only the call under test meets
  // the fault.
  Kelime hazir = calisanAjan();
  Kelime durgun = k().Create_SDL_TcpAgent();
  Kelime gorev = k().Create_SDLTask(kBilinmeyenGorev, adres(yol("x")), adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1);
  std::uint32_t no = 0;
  struct Durum {
    std::string satir;
    std::uint32_t sonHata;
    std::function<Kelime()> cagri;
  };
  // The Connect row has to stay last: its successful repeat fills in no, and the check that no is
  // still 0 would then fail for a row after it.
  const std::vector<Durum> durumlar = {
      {"SDLSYNC_SIM_AJAN_OLUSTUR_HATA=1234", 1234, [&] { return k().Create_SDL_TcpAgent(); }},
      {"SDLSYNC_SIM_AJAN_OLUSTUR_HATA=0", 0, [&] { return k().Create_SDL_TcpAgent(); }},
      {"SDLSYNC_SIM_AJAN_BASLAT_HATA=5", 5, [&] { return k().SDL_Agent_Start(durgun, adres(""), 1); }},
      {"SDLSYNC_SIM_GOREV_HATA=8", 8,
       [&] { return k().Create_SDLTask(2, adres(yol("x")), adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1); }},
      {"SDLSYNC_SIM_BAGLAN_HATA=1236", 1236,
       [&] { return k().SDL_Agent_Connect(hazir, reinterpret_cast<Kelime>(&no), gorev); }},
  };
  for (const Durum& d : durumlar) {
    ayar({d.satir});
    // 99 is a marker that no row expects. It lets the row with value 0 tell a last error set to 0
    // from one left untouched.
    sonHataYaz(99);
    EXPECT_EQ(d.cagri(), 0u) << d.satir;
    EXPECT_EQ(sonHata(), d.sonHata) << d.satir;
    EXPECT_EQ(no, 0u) << d.satir;
    ayar({});
    Kelime sonra = d.cagri();
    EXPECT_NE(sonra, 0u) << d.satir << " (kapatıldıktan sonra)";
    // Only the two creation rows return a new agent; the other results are a plain success value
    // or a task handle and must not go to Destroy.
    if (d.satir.find("AJAN_OLUSTUR") != std::string::npos) k().Destroy_SDL_TcpAgent(sonra);
  }
  // The successful repeat of the Start row left this agent running.
  EXPECT_NE(k().SDL_Agent_HasStarted(durgun), 0u);
  // The repeat of the Connect row really started a task, so its callback is awaited before the
  // test ends.
  tamamlanma(no);
  k().Destroy_SDL_TcpAgent(durgun);
}

// The log must hold the calls in the order made, HasStarted included. hemenBitenGorev() accounts
// for two entries, Create_SDLTask and SDL_Agent_Connect.
TEST_F(Ajan, CagriKaydiSirasi) {
  const std::string kayit = yol("cagrilar.txt");
  ayar({"SDLSYNC_SIM_KAYIT=" + kayit});
  Kelime a = k().Create_SDL_TcpAgent();
  k().SDL_Agent_HasStarted(a);
  k().SDL_Agent_Start(a, adres(""), 1);
  const std::uint32_t no = hemenBitenGorev(a);
  tamamlanma(no);
  k().SDL_Agent_Stop(a);
  k().SDL_Agent_Wait(a, 3000);
  k().Destroy_SDL_TcpAgent(a);
  EXPECT_EQ(cagriAdlari(kayit),
            (std::vector<std::string>{"Create_SDL_TcpAgent", "SDL_Agent_HasStarted", "SDL_Agent_Start",
                                      "Create_SDLTask", "SDL_Agent_Connect", "SDL_Agent_Stop", "SDL_Agent_Wait",
                                      "Destroy_SDL_TcpAgent"}));
}

// Several threads connect at once; every id is unique and ends exactly once.
TEST_F(Ajan, EszamanliBaglantilar) {
  Kelime a = calisanAjan();
  constexpr int kIsParcacigi = 4;
  constexpr int kHerBiri = 15;
  // The outer vector gets its full size up front and each thread appends only to its own inner
  // one, so no lock is needed.
  std::vector<std::vector<std::uint32_t>> nolar(kIsParcacigi);
  {
    // The jthreads join when this scope closes, so the numbers are complete before they are read
    // below.
    std::vector<std::jthread> isler;
    for (int i = 0; i < kIsParcacigi; ++i) {
      isler.emplace_back([&, i] {
        for (int j = 0; j < kHerBiri; ++j) nolar[i].push_back(hemenBitenGorev(a));
      });
    }
  }
  std::set<std::uint32_t> hepsi;
  for (const auto& v : nolar) hepsi.insert(v.begin(), v.end());
  // 4 threads x 15 tasks give 60 numbers; a number handed out twice would make the set smaller.
  EXPECT_EQ(hepsi.size(), std::size_t{kIsParcacigi * kHerBiri});
  // Once the agent's threads are done no further callback can come, so a count of 1 rules out both
  // lost and repeated ones.
  ASSERT_NE(k().SDL_Agent_Wait(a, 20000), 0u);
  for (std::uint32_t no : hepsi) EXPECT_EQ(Bildirimler::hepsi().simdiki(no).size(), 1u) << no;
}

}  // namespace
}  // namespace varnik::sim::test
