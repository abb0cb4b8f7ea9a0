#include "internal/sdl/client.hpp"

#include <utility>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {

std::shared_ptr<Client> Client::NewClient(Kutuphane& kutuphane, std::chrono::milliseconds lutuf,
                                          KalanDosyalar::Kaldirici kaldir) {
  std::shared_ptr<Client> c(new Client(kutuphane, lutuf, std::move(kaldir)));
  etkinClientYap(c);
  return c;
}

Client::~Client() = default;

Durum Client::Start() { return ensure(); }

Durum Client::ensure() {
  if (auto y = lib_.yukle(); !y) return y;
  // Held through the library calls, so a completion arriving meanwhile waits for us.
  std::lock_guard k(mu);
  if (agent == 0) {
    const Cagri c = lib_.cagir(Islev::CreateAgent, {});
    if (c.sonuc == 0) return hataDon(sonHataHatasi("iletişim servisi oluşturulamadı", c.sonHata));
    agent = c.sonuc;
  }
  if (lib_.cagir(Islev::HasStarted, {agent}).sonuc != 0) {
    ajanDurumu_.store(model::AjanDurumu::Calisiyor, std::memory_order_relaxed);
    return {};
  }
  ajanDurumu_.store(model::AjanDurumu::Olusturuldu, std::memory_order_relaxed);
  auto bos = ansiCString("");
  if (!bos) return hataDon(std::move(bos.error()));
  const Cagri c = lib_.cagir(Islev::Start, {agent, bos->adres(), 1});
  // On failure the handle stays: the next ensure retries the start with the same agent.
  if (c.sonuc == 0) return hataDon(sonHataHatasi("iletişim servisi başlatılamadı", c.sonHata));
  ajanDurumu_.store(model::AjanDurumu::Calisiyor, std::memory_order_relaxed);
  return {};
}

void Client::Close() {
  std::lock_guard op(opMu);
  Kelime h;
  {
    std::lock_guard k(mu);
    h = std::exchange(agent, 0);
    ajanDurumu_.store(model::AjanDurumu::Yok, std::memory_order_relaxed);
  }
  if (h != 0) {
    // mu is free here, so completions the library still delivers while stopping are routed.
    lib_.cagir(Islev::Stop, {h});
    lib_.cagir(Islev::Wait, {h, 3000});
    lib_.cagir(Islev::DestroyAgent, {h});
  }
  // With the agent gone the library holds no file any more.
  kalanDosyalar.yenidenDene();
}

void Client::SonucKutusu::koy(taskSonuc s) {
  {
    std::lock_guard k(mu);
    if (sonuc) return;  // room for one; a second never arrives (the entry is gone)
    sonuc = std::move(s);
  }
  cv.notify_all();
}

void Client::teslimEt(std::uint32_t connID, taskSonuc sonuc) {
  std::deque<TerkEdilenMetinler::Emanet> serbest;  // released after mu
  {
    std::lock_guard k(mu);
    if (abandoned.erase(connID) == 0) {
      if (auto it = waiters.find(connID); it != waiters.end()) {
        auto kutu = std::move(it->second);
        waiters.erase(it);
        kutu->koy(std::move(sonuc));
        return;
      }
      early.insert_or_assign(connID, std::move(sonuc));
      return;
    }
    serbest = terkEdilenMetinler.birak(connID);
  }
  serbest.clear();
  // The late completion of an abandoned task: the library may have let go of its file.
  kalanDosyalar.yenidenDene();
}

Client::Tablolar Client::tablolar() const {
  std::lock_guard k(mu);
  return Tablolar{waiters.size(),       early.size(), abandoned.size(), terkEdilenMetinler.sayi(),
                  kalanDosyalar.sayi(), abandoned};
}

}  // namespace varnik::sdl
