#include "internal/sdl/client.hpp"

#include <utility>

#include "internal/sdl/dll.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {

std::shared_ptr<Client> Client::NewClient(Kutuphane& kutuphane, std::chrono::milliseconds lutuf) {
  std::shared_ptr<Client> c(new Client(kutuphane, lutuf));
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
    if (c.sonuc == 0) return hataDon("iletişim servisi oluşturulamadı: " + sistemNedeni(c.sonHata));
    agent = c.sonuc;
  }
  if (lib_.cagir(Islev::HasStarted, {agent}).sonuc != 0) {
    ajanDurumu_.store(model::AjanDurumu::calisiyor, std::memory_order_relaxed);
    return {};
  }
  ajanDurumu_.store(model::AjanDurumu::olusturuldu, std::memory_order_relaxed);
  auto bos = ansiCString("");
  if (!bos) return hataDon(std::move(bos.error()));
  const Cagri c = lib_.cagir(Islev::Start, {agent, bos->adres(), 1});
  // On failure the handle stays: the next ensure retries the start with the same agent.
  if (c.sonuc == 0) return hataDon("iletişim servisi başlatılamadı: " + sistemNedeni(c.sonHata));
  ajanDurumu_.store(model::AjanDurumu::calisiyor, std::memory_order_relaxed);
  return {};
}

void Client::Close() {
  std::lock_guard op(opMu);
  Kelime h;
  {
    std::lock_guard k(mu);
    h = std::exchange(agent, 0);
    ajanDurumu_.store(model::AjanDurumu::yok, std::memory_order_relaxed);
  }
  if (h == 0) return;
  // mu is free here, so completions the library still delivers while stopping are routed.
  lib_.cagir(Islev::Stop, {h});
  lib_.cagir(Islev::Wait, {h, 3000});
  lib_.cagir(Islev::DestroyAgent, {h});
}

void Client::Kuyruk::koy(taskSonuc s) {
  {
    std::lock_guard k(mu);
    if (sonuc) return;  // room for one; a second never arrives (the entry is gone)
    sonuc = std::move(s);
  }
  cv.notify_all();
}

void Client::teslimEt(std::uint32_t connID, taskSonuc sonuc) {
  std::lock_guard k(mu);
  if (abandoned.erase(connID) != 0) return;
  if (auto it = waiters.find(connID); it != waiters.end()) {
    auto kuyruk = std::move(it->second);
    waiters.erase(it);
    kuyruk->koy(std::move(sonuc));
    return;
  }
  early.insert_or_assign(connID, std::move(sonuc));
}

Client::Tablolar Client::tablolar() const {
  std::lock_guard k(mu);
  return Tablolar{waiters.size(), early.size(), abandoned.size(), abandoned};
}

}  // namespace varnik::sdl
