// The agent's state as the status route reads it: what the last ensure or Close saw.

#include <gtest/gtest.h>

#include <functional>

#include "internal/sdl/client.hpp"
#include "tests/client/sahte_kutuphane.hpp"

namespace varnik::sdl {
namespace {

using model::AjanDurumu;

TEST(AjanDurumu, SonGorulenHal) {
  test::SahteKutuphane lib;
  const auto client = Client::NewClient(lib);
  EXPECT_EQ(client->ajanDurumu(), AjanDurumu::Yok);

  const struct {
    const char* adim;
    std::function<void()> yap;
    AjanDurumu beklenen;
  } adimlar[] = {
      {"oluşturma başarısız", [&] { lib.hatalar = {{Islev::CreateAgent, 0}}; (void)client->Start(); },
       AjanDurumu::Yok},
      {"başlatma başarısız", [&] { lib.hatalar = {{Islev::Start, 5}}; (void)client->Start(); },
       AjanDurumu::Olusturuldu},
      {"başlatıldı", [&] { lib.hatalar.clear(); (void)client->Start(); }, AjanDurumu::Calisiyor},
      // The library stopping the agent by itself is seen only at the next ensure.
      {"kendiliğinden durdu", [&] { lib.calisiyor = false; }, AjanDurumu::Calisiyor},
      {"yeniden başlatılamadı", [&] { lib.hatalar = {{Islev::Start, 5}}; (void)client->Start(); },
       AjanDurumu::Olusturuldu},
      {"kapatıldı", [&] { client->Close(); }, AjanDurumu::Yok},
      {"yeni ajan", [&] { lib.hatalar.clear(); (void)client->Start(); }, AjanDurumu::Calisiyor},
      {"çalışırken soruldu", [&] { (void)client->Start(); }, AjanDurumu::Calisiyor},
  };
  for (const auto& a : adimlar) {
    a.yap();
    EXPECT_EQ(client->ajanDurumu(), a.beklenen) << a.adim;
  }
}

}  // namespace
}  // namespace varnik::sdl
