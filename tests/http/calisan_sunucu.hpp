#pragma once
// A real server on an ephemeral loopback port for one test, with its listener thread, and
// the small pieces the tests build requests and routers from.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "internal/http/sunucu.hpp"

namespace varnik::test {

using namespace std::chrono_literals;

// The body limit the program runs with.
inline constexpr std::size_t kGovdeSiniri = 33554432;

// The refusal of test work whose test does not look at refusals.
inline http::HttpYanit testReddi(const Hata& neden) { return http::HttpYanit{503, {}, "reddedildi: " + neden.metin()}; }

inline http::SunucuAyarlari yerelAyarlar() {
  http::SunucuAyarlari a;
  a.adres = "127.0.0.1:0";
  a.govdeSiniri = kGovdeSiniri;
  return a;
}

class CalisanSunucu {
 public:
  explicit CalisanSunucu(http::Yonlendirici yonlendirici, http::SunucuAyarlari ayarlar = yerelAyarlar())
      : sunucu_(std::move(ayarlar), std::move(yonlendirici)) {
    auto sonuc = dinleSonucu_.get_future();
    dinleBitti_ = sonuc.share();
    dinleyici_ = std::thread([this, s = std::move(dinleSonucu_)]() mutable { s.set_value(sunucu_.dinle()); });
    port_ = sunucu_.hazirBekle();
  }

  ~CalisanSunucu() {
    sunucu_.kapat(std::chrono::steady_clock::now());
    sunucu_.bitir();
    dinleyici_.join();
  }

  std::uint16_t port() const { return port_; }
  http::HttpSunucu& sunucu() { return sunucu_; }

  // dinle()'s result once it has returned within `sinir`.
  std::optional<Durum> dinleSonucu(std::chrono::milliseconds sinir) {
    if (dinleBitti_.wait_for(sinir) != std::future_status::ready) return std::nullopt;
    return dinleBitti_.get();
  }

 private:
  http::HttpSunucu sunucu_;
  std::promise<Durum> dinleSonucu_;
  std::shared_future<Durum> dinleBitti_;
  std::thread dinleyici_;
  std::uint16_t port_ = 0;
};

// A raw HTTP/1.1 request; a body gets its Content-Length.
inline std::string istekMetni(std::string_view yontem, std::string_view hedef, std::string_view govde = {},
                              std::string_view ekBasliklar = {}) {
  std::string s;
  s.append(yontem).append(" ").append(hedef).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  s.append(ekBasliklar);
  if (!govde.empty() || yontem == "POST") s.append("Content-Length: ").append(std::to_string(govde.size())).append("\r\n");
  s.append("\r\n").append(govde);
  return s;
}

// Answers at once with what it was asked: "METHOD target body".
inline http::Yonlendirme yankila(http::HttpIstek& i) {
  http::HttpYanit y;
  y.basliklar.push_back({"Content-Type", "text/plain; charset=utf-8"});
  y.govde = i.yontem + " " + i.hedef + " " + i.govde;
  return y;
}

// A one-way signal between a test and the work it starts, with a limit on every wait.
class Isaret {
 public:
  void ver() {
    std::lock_guard k(mu_);
    verildi_ = true;
    cv_.notify_all();
  }
  bool bekle(std::chrono::milliseconds sinir = 10s) {
    std::unique_lock k(mu_);
    return cv_.wait_for(k, sinir, [this] { return verildi_; });
  }
  bool verildiMi() {
    std::lock_guard k(mu_);
    return verildi_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool verildi_ = false;
};

}  // namespace varnik::test
