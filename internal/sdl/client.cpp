#include "internal/sdl/client.hpp"

#include <fmt/format.h>

#include <cstring>
#include <utility>

#include "internal/sdl/dll.hpp"
#include "internal/sdl/geri_cagirma.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {
namespace {

// The client the callback serves. Held weakly: a completion that arrives while the
// client is being destroyed finds nobody and is dropped, instead of reaching freed memory.
std::mutex activeMu;
std::weak_ptr<Client> active;

std::string sistemNedeni(std::uint32_t sonHata) { return veya(hataMetni(sonHata), "bilinmeyen hata"); }

}  // namespace

std::shared_ptr<Client> Client::NewClient(Kutuphane& kutuphane, std::chrono::milliseconds lutuf,
                                          KalanDosyalar::Kaldirici kaldir) {
  std::shared_ptr<Client> c(new Client(kutuphane, lutuf, std::move(kaldir)));
  std::lock_guard k(activeMu);
  active = c;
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
  if (lib_.cagir(Islev::HasStarted, {agent}).sonuc != 0) return {};
  auto bos = ansiCString("");
  if (!bos) return hataDon(std::move(bos.error()));
  const Cagri c = lib_.cagir(Islev::Start, {agent, bos->adres(), 1});
  // On failure the handle stays: the next ensure retries the start with the same agent.
  if (c.sonuc == 0) return hataDon("iletişim servisi başlatılamadı: " + sistemNedeni(c.sonHata));
  return {};
}

void Client::Close() {
  std::lock_guard op(opMu);
  Kelime h;
  {
    std::lock_guard k(mu);
    h = std::exchange(agent, 0);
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

void Client::Kuyruk::koy(taskSonuc s) {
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
        auto kuyruk = std::move(it->second);
        waiters.erase(it);
        kuyruk->koy(std::move(sonuc));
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

taskSonuc sonucOku(Kelime p) {
  std::int32_t taskError, sysErrorCode;
  const auto* kayit = reinterpret_cast<const unsigned char*>(p);
  std::memcpy(&taskError, kayit + offsetof(rawTask, TaskError), sizeof taskError);
  std::memcpy(&sysErrorCode, kayit + offsetof(rawTask, SysErrorCode), sizeof sysErrorCode);
  if (taskError == 0 && sysErrorCode == 0) return {true, {}};
  return {false, fmt::format("{} (sistem hata kodu: {})", taskHataAdi(taskError), sysErrorCode)};
}

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime, Kelime) {
  if (state != tsStopped || pTask == 0) return 0;
  std::shared_ptr<Client> c;
  {
    std::lock_guard k(activeMu);
    c = active.lock();
  }
  if (!c) return 0;
  // Formatted before any lock of the client is taken; the record is read only now.
  taskSonuc sonuc = sonucOku(pTask);
  c->teslimEt(static_cast<std::uint32_t>(connID), std::move(sonuc));
  return 0;
}

}  // namespace varnik::sdl
