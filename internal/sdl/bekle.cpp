#include <fmt/format.h>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {

Sonuclu<taskSonuc> Client::bekle(const Baglam& ctx, Kelime kod, const std::string& dosya,
                                 const std::string& ip, int port) {
  if (auto h = ctx.hata()) return hataDon(std::move(*h));
  if (auto e = ensure(); !e) return hataDon(std::move(e.error()));

  // Both strings stay valid until we return, whatever the library does with them, and
  // for an abandoned task until its late completion.
  auto dosyaA = ansiCString(dosya);
  if (!dosyaA) return hataDon(std::move(dosyaA.error()));
  auto ipA = ansiCString(ip);
  if (!ipA) return hataDon(std::move(ipA.error()));

  const Kelime portKelime = static_cast<std::uint16_t>(port);
  const Cagri gorev = lib_.cagir(Islev::CreateTask, {kod, dosyaA->adres(), ipA->adres(), portKelime, 0,
                                                     lib_.geriCagirma(), 1});
  if (gorev.sonuc == 0) {
    return hataDon(sonHataHatasi("görev oluşturulamadı", gorev.sonHata));
  }

  // agent is read without mu: after our own ensure it changes only in Close, which opMu
  // keeps out while we run.
  std::uint32_t kimlikKelimesi = 0;
  const Cagri baglan =
      lib_.cagir(Islev::Connect, {agent, reinterpret_cast<Kelime>(&kimlikKelimesi), gorev.sonuc});
  if (baglan.sonuc == 0) {
    std::string neden = hataMetni(baglan.sonHata);
    return taskSonuc{false, neden.empty() ? "Bağlantı kurulamadı" : "Bağlantı kurulamadı: " + neden};
  }

  auto kutu = std::make_shared<SonucKutusu>();
  const std::uint32_t kimlik = kimlikKelimesi;
  {
    std::lock_guard k(mu);
    if (auto it = early.find(kimlik); it != early.end()) {
      taskSonuc s = std::move(it->second);
      early.erase(it);
      return s;
    }
    waiters[kimlik] = kutu;
  }

  {
    std::unique_lock k(kutu->mu);
    if (ctx.bekle(kutu->cv, k, [&] { return kutu->sonuc.has_value(); })) return std::move(*kutu->sonuc);
  }

  // The request stopped waiting: tell the library, then listen a little longer so that a
  // completion already on its way does not linger in the tables.
  lib_.cagir(Islev::Disconnect, {agent, kimlikKelimesi, 1});
  bool geldi;
  {
    std::unique_lock k(kutu->mu);
    geldi = kutu->cv.wait_for(k, lutuf_, [&] { return kutu->sonuc.has_value(); });
  }
  if (!geldi) {
    std::deque<TerkEdilenMetinler::Emanet> serbest;  // released after mu
    std::lock_guard k(mu);
    if (waiters.erase(kimlik) != 0) {
      abandoned.insert(kimlik);
      // The library may still be at work on the task and read its texts.
      serbest = terkEdilenMetinler.sakla(kimlik, std::move(*dosyaA), std::move(*ipA));
    }
    early.erase(kimlik);
  }
  return hataDon(ctx.hata().value_or(Hata(kSureDoldu)));
}

}  // namespace varnik::sdl
