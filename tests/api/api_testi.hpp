#pragma once
// What the tests of the API share (the unit tests here, the server tests over the API, the
// intake benchmark, the fuzz target): a scale client that records every call and answers
// it as the test says, one request through a router, and a header of an answer.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/http/tipler.hpp"
#include "internal/model/istemci.hpp"

namespace varnik::test {

class KaydedenIstemci : public model::Istemci {
 public:
  struct Cagri {
    std::string islem;  // "BilgiAl", "TumunuSil" or "UrunGonder"
    std::string ip;
    int port = 0;
    std::vector<model::Urun> urunler;  // sends only
    Baglam baglam;
    Baglam::Saat::time_point an;  // when the call came
  };

  // The answers, set before the calls begin. A fixed record, or unless one is set, success:
  // a send's with the number of products sent. A function, when set, answers in place of
  // them: by port, after a wait, or by throwing.
  Sonuclu<model::Bilgi> bilgiSonucu = model::Bilgi{true, "", "özet", "ham"};
  std::optional<Sonuclu<model::Sonuc>> sonuc;
  std::function<Sonuclu<model::Bilgi>(const Cagri&)> bilgiCevabi;
  std::function<Sonuclu<model::Sonuc>(const Cagri&)> sonucCevabi;
  // Makes each call wait until its context ends and return the context's error.
  bool baglamBitenekadarBekle = false;

  Sonuclu<model::Bilgi> BilgiAl(const Baglam& ctx, const std::string& ip, int port) override {
    const Cagri c = kaydet("BilgiAl", ctx, ip, port, {});
    if (auto h = bekle(ctx)) return hataDon(*h);
    return bilgiCevabi ? bilgiCevabi(c) : bilgiSonucu;
  }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam& ctx, const std::string& ip, int port) override {
    const Cagri c = kaydet("TumunuSil", ctx, ip, port, {});
    if (auto h = bekle(ctx)) return hataDon(*h);
    return cevap(c);
  }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam& ctx, const std::string& ip, int port,
                                   const model::UrunListesi& urunler) override {
    const Cagri c = kaydet("UrunGonder", ctx, ip, port, urunler.urunler());
    if (auto h = bekle(ctx)) return hataDon(*h);
    return cevap(c);
  }

  std::vector<Cagri> cagrilar() const {
    std::lock_guard k(mu_);
    return cagrilar_;
  }
  std::size_t cagriSayisi() const {
    std::lock_guard k(mu_);
    return cagrilar_.size();
  }
  // Forgets the calls, between the rows of a table for instance.
  void sifirla() {
    std::lock_guard k(mu_);
    cagrilar_.clear();
  }

 private:
  Sonuclu<model::Sonuc> cevap(const Cagri& c) const {
    if (sonucCevabi) return sonucCevabi(c);
    if (sonuc) return *sonuc;
    return model::Sonuc{true, "", static_cast<std::int32_t>(c.urunler.size())};
  }

  Cagri kaydet(std::string islem, const Baglam& ctx, const std::string& ip, int port,
               std::vector<model::Urun> urunler) {
    Cagri c{std::move(islem), ip, port, std::move(urunler), ctx, Baglam::Saat::now()};
    std::lock_guard k(mu_);
    cagrilar_.push_back(c);
    return c;
  }

  std::optional<Hata> bekle(const Baglam& ctx) {
    if (!baglamBitenekadarBekle) return std::nullopt;
    std::unique_lock k(mu_);
    ctx.bekle(cv_, k, [] { return false; });
    return ctx.hata();
  }

  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  std::vector<Cagri> cagrilar_;
};

// One request through `router`, as the server hands it over.
inline http::Yonlendirme yonlendir(const http::Yonlendirici& router, std::string yontem, std::string hedef,
                                   std::string govde = {}) {
  http::HttpIstek istek{std::move(yontem), std::move(hedef), std::move(govde)};
  return router(istek);
}

// The value of the answer's header `ad`; "<yok>" when it has none.
inline std::string baslik(const http::HttpYanit& y, std::string_view ad) {
  for (const auto& b : y.basliklar)
    if (b.ad == ad) return b.deger;
  return "<yok>";
}

}  // namespace varnik::test
