// The agent and its tasks through the loaded library, where no scale has to answer:
// lifecycle, task ends decided before any connection, the callback modes, Stop and
// Destroy with a callback pending, and the agent fault switches.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "tests/sim/yardimci.hpp"

namespace varnik::sim::test {
namespace {

using namespace std::chrono_literals;

class Ajan : public SimTest {
 protected:
  // A task that ends at once without a network: an unsupported task code.
  std::uint32_t hemenBitenGorev(Kelime ajan) { return baglan(ajan, 7, yol("yok.txt"), "127.0.0.1", 1); }
};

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
  sonHataYaz(0);
  EXPECT_EQ(k().SDL_Agent_HasStarted(a), 0u);
  EXPECT_EQ(sonHata(), static_cast<std::uint32_t>(gecersizTutamakKodu()));
}

TEST_F(Ajan, DurmusAjanBaglanmaz) {
  Kelime a = k().Create_SDL_TcpAgent();
  Kelime gorev = k().Create_SDLTask(7, adres(yol("x")), adres("127.0.0.1"), 1, 0, Bildirimler::adres(), 1);
  std::uint32_t no = 0;
  sonHataYaz(0);
  EXPECT_EQ(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  EXPECT_NE(sonHata(), 0u);
  EXPECT_EQ(no, 0u);
  // Nor with a null id word, a bad task or a bad agent.
  k().SDL_Agent_Start(a, adres(""), 1);
  EXPECT_EQ(k().SDL_Agent_Connect(a, 0, gorev), 0u);
  EXPECT_EQ(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), a), 0u);
  EXPECT_EQ(k().SDL_Agent_Connect(gorev, reinterpret_cast<Kelime>(&no), gorev), 0u);
  EXPECT_EQ(no, 0u);
  k().Destroy_SDL_TcpAgent(a);
}

TEST_F(Ajan, GorevMetinleriKopyalanir) {
  Kelime a = calisanAjan();
  std::string ip = "127.0.0.1";
  std::string dosya = yol("yok.txt");
  Kelime gorev = k().Create_SDLTask(kGorevTumunuSil, adres(dosya), adres(ip), bosPort(), 0, Bildirimler::adres(), 1);
  ASSERT_NE(gorev, 0u);
  // The caller may reuse its buffers at once: the task keeps its own copies.
  ip.assign("192.0.2.1");
  dosya.assign(yol("var.txt"));
  dosyaYaz(dosya, "");
  std::uint32_t no = 0;
  ASSERT_NE(k().SDL_Agent_Connect(a, reinterpret_cast<Kelime>(&no), gorev), 0u);
  GorevKaydi r = tamamlanma(no);
  EXPECT_EQ(r.TaskError, kDosyaYok);  // the old path, which does not exist
  EXPECT_EQ(Create_SDLTask_bos_metin_reddi(), true);
}

}  // namespace
}  // namespace varnik::sim::test
