#pragma once
// What the store's fault tests share: a moment, a send to store, and a fixture with a
// fresh folder for the store.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "internal/teslim/depo.hpp"
#include "tests/sdl/gecici_klasor.hpp"

namespace varnik::teslim::test {

inline const model::Zaman kT0 = model::Zaman(std::chrono::seconds(1'800'000'000));

inline model::TeslimIstegi gonderim(std::string_view govde, std::string ip = "127.0.0.1", int port = 4001) {
  return model::TeslimIstegi{model::TeslimIslemi::UrunGonder, std::move(ip), port, govde, 1, std::nullopt};
}

class DepoKlasoru : public testing::Test {
 protected:
  // The store's settings for `yol`, by default the store in the fixture's folder.
  DepoAyarlari ayarlar(std::filesystem::path yol = {}) const {
    DepoAyarlari a;
    a.yol = yol.empty() ? this->yol() : yol;
    return a;
  }
  std::filesystem::path klasor() const { return sdl::test::GeciciKlasor::fsYolu(klasor_.yol("")); }
  std::filesystem::path yol() const { return sdl::test::GeciciKlasor::fsYolu(klasor_.yol(kDepoDosyasi)); }
  sdl::test::GeciciKlasor klasor_;
};

}  // namespace varnik::teslim::test
