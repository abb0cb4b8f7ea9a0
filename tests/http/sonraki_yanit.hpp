#pragma once
// An answer given later (http::SonrakiYanit), waited for the way a connection waits for
// it: begun, then the answer it is handed, or its refusal when it is dropped uncalled.
// For tests and benchmarks, which call the router without a server.

#include <chrono>
#include <future>
#include <memory>
#include <variant>

#include "internal/http/tipler.hpp"

namespace varnik::http::test {

inline HttpYanit sonrakiYaniti(const SonrakiYanit& is) {
  struct Bekleyen {
    std::promise<HttpYanit> yanit;
    bool verildi = false;
    const SonrakiYanit* is = nullptr;
    ~Bekleyen() {
      if (!verildi) yanit.set_value(is->reddet(Hata("yanıt verilmeden bırakıldı")));
    }
  };
  auto bekleyen = std::make_shared<Bekleyen>();
  bekleyen->is = &is;
  auto gelecek = bekleyen->yanit.get_future();
  is.baslat([bekleyen](HttpYanit y) {
    if (bekleyen->verildi) return;
    bekleyen->verildi = true;
    bekleyen->yanit.set_value(std::move(y));
  });
  bekleyen.reset();
  return gelecek.get();
}

// The answer of a router's result that is no deferred work.
inline HttpYanit hemenYaDaSonra(Yonlendirme y) {
  if (auto* h = std::get_if<HttpYanit>(&y)) return std::move(*h);
  return sonrakiYaniti(std::get<SonrakiYanit>(y));
}

}  // namespace varnik::http::test
