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
  EXPECT_EQ(client->ajanDurumu(), AjanDurumu::yok);

  const struct {
    const char* adim;
    std::function<void()> yap;
    AjanDurumu beklenen;
  } adimlar[] = {
      {"oluşturma başarısız", [&] { lib.hatalar = {{Islev::CreateAgent, 0}}; (void)client->Start(); },
       AjanDurumu::yok},
      {"başlatma başarısız", [&] { lib.hatalar = {{Islev::Start, 5}}; (void)client->Start(); },
       AjanDurumu::olusturuldu},
      {"başlatıldı", [&] { lib.hatalar.clear(); (void)client->Start(); }, AjanDurumu::calisiyor},
      // The library stopping the agent by itself is seen only at the next ensure.
      {"kendiliğinden durdu", [&] { lib.calisiyor = false; }, AjanDurumu::calisiyor},
      {"yeniden başlatılamadı", [&] { lib.hatalar = {{Islev::Start, 5}}; (void)client->Start(); },
       AjanDurumu::olusturuldu},
      {"kapatıldı", [&] { client->Close(); }, AjanDurumu::yok},
      {"yeni ajan", [&] { lib.hatalar.clear(); (void)client->Start(); }, AjanDurumu::calisiyor},
      {"çalışırken soruldu", [&] { (void)client->Start(); }, AjanDurumu::calisiyor},
  };
  for (const auto& a : adimlar) {
    a.yap();
    EXPECT_EQ(client->ajanDurumu(), a.beklenen) << a.adim;
  }
}

}  // namespace
}  // namespace varnik::sdl
