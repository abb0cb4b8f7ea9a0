#pragma once
// A scripted library: records every call, answers from small scripts the test sets, and
// delivers completions through the real onTask whenever the test says so.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/sdl/geri_cagirma.hpp"
#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl::test {

struct KayitliCagri {
  Islev islev;
  std::vector<Kelime> argumanlar;
  std::chrono::steady_clock::time_point an;
  // The texts the call was given, read during the call (the caller frees them after).
  std::vector<std::string> metinler;
};

// How a task connected through SDL_Agent_Connect ends.
struct Tamamlanma {
  enum class Zaman { Hic, Erken, Sonra };

  Tamamlanma(Zaman z = Zaman::Sonra, std::chrono::milliseconds g = {}, std::int32_t te = 0,
             std::int32_t se = 0, std::optional<std::string> dosya = {})
      : zaman(z), gecikme(g), taskError(te), sysErrorCode(se), bilgiDosyasi(std::move(dosya)) {}

  Zaman zaman;
  std::chrono::milliseconds gecikme;
  std::int32_t taskError;
  std::int32_t sysErrorCode;
  // uplINF: what the scale's answer writes into the task's file (nothing when unset).
  std::optional<std::string> bilgiDosyasi;
  // A late completion (Sonra) first reads the task's file path and address again, as a
  // library still at work on the task would (see gecOkunanMetinler).
  bool metinleriGecOku = false;
};

class SahteKutuphane final : public Kutuphane {
 public:
  ~SahteKutuphane() override { bitir(); }

  // Waits for every completion thread it started.
  void bitir() {
    std::vector<std::jthread> t;
    {
      std::lock_guard k(mu_);
      t.swap(teslimatlar_);
    }
    t.clear();
  }

  Durum yukle() override {
    std::lock_guard k(mu_);
    return yukleme;
  }

  Kelime geriCagirma() const override { return reinterpret_cast<Kelime>(&onTask); }

  Cagri cagir(Islev islev, std::initializer_list<Kelime> a) override {
    std::vector<Kelime> arg(a);
    {
      std::lock_guard k(mu_);
      cagrilar_.push_back({islev, arg, std::chrono::steady_clock::now(), metinleriOku(islev, arg)});
      if (auto it = hatalar.find(islev); it != hatalar.end()) return {0, it->second};
    }
    switch (islev) {
      case Islev::CreateAgent: return {0xA6E7, 0};
      case Islev::HasStarted: return {calisiyor.load() ? 1u : 0u, 0};
      case Islev::Start: calisiyor = true; return {1, 0};
      case Islev::Stop: calisiyor = false; return {1, 0};
      case Islev::CreateTask: return gorevOlustur(arg);
      case Islev::Connect: return baglan(arg);
      case Islev::CreateData: return {yeniTutamak(), 0};
      case Islev::CreatePack: return {yeniTutamak(), 0};
      case Islev::SetItem: return alanYaz(arg);
      case Islev::Push: return {1, 0};
      case Islev::SaveFile: return kaydet(arg);
      case Islev::DataErr:
      case Islev::PackErr: {
        std::lock_guard k(mu_);
        return {sonHataMetni ? reinterpret_cast<Kelime>(sonHataMetni->c_str()) : 0, 0};
      }
      default: return {1, 0};
    }
  }

  // Scripts (set before the calls they affect).
  Durum yukleme{};
  std::map<Islev, std::uint32_t> hatalar;  // export -> fails with this last-error number
  std::atomic<bool> calisiyor{false};
  std::atomic<std::uint32_t> sonrakiKimlik{1};
  std::optional<std::int32_t> reddedilenAlan;  // SetItem refuses this item number
  std::optional<std::string> sonHataMetni;     // what GetLastError points at
  Tamamlanma tamamlanma;

  std::vector<KayitliCagri> cagrilar() const {
    std::lock_guard k(mu_);
    return cagrilar_;
  }
  std::size_t sayi(Islev islev) const {
    std::size_t n = 0;
    for (const auto& c : cagrilar()) n += c.islev == islev;
    return n;
  }
  // (item, value) pairs written to data records, in order.
  std::vector<std::pair<std::int32_t, std::string>> yazilanAlanlar() const {
    std::lock_guard k(mu_);
    return alanlar_;
  }
  // File paths that tasks were given.
  std::vector<std::string> gorevDosyalari() const {
    std::lock_guard k(mu_);
    return gorevDosyalari_;
  }

  // What late completions read of their task's texts just before they were delivered:
  // file path and address, in delivery order.
  std::vector<std::pair<std::string, std::string>> gecOkunanMetinler() const {
    std::lock_guard k(mu_);
    return gecOkunanlar_;
  }

  // Delivers a completion for `kimlik` through the real callback, after `gecikme`. With
  // `metinler` (the task's file path and address as given to Create_SDLTask), reads both
  // first.
  void tamamla(std::uint32_t kimlik, std::int32_t te, std::int32_t se, std::chrono::milliseconds gecikme,
               Kelime durum = tsStopped, bool bosKayit = false,
               std::optional<std::pair<Kelime, Kelime>> metinler = {}) {
    std::lock_guard k(mu_);
    teslimatlar_.emplace_back([=, this] {
      std::this_thread::sleep_for(gecikme);
      if (metinler) {
        std::pair<std::string, std::string> okunan(reinterpret_cast<const char*>(metinler->first),
                                                   reinterpret_cast<const char*>(metinler->second));
        std::lock_guard k2(mu_);
        gecOkunanlar_.push_back(std::move(okunan));
      }
      rawTask kayit{};
      kayit.TaskState = static_cast<std::uint32_t>(durum);
      kayit.TaskError = te;
      kayit.SysErrorCode = se;
      kayit.ConnID = kimlik;
      onTask(kimlik, durum, bosKayit ? 0 : reinterpret_cast<Kelime>(&kayit), 0, 0);
    });
  }

 private:
  static std::vector<std::string> metinleriOku(Islev islev, const std::vector<Kelime>& a) {
    auto metin = [&](std::size_t i) { return std::string(reinterpret_cast<const char*>(a.at(i))); };
    switch (islev) {
      case Islev::Start: case Islev::SaveFile: return {metin(1)};
      case Islev::CreateTask: return {metin(1), metin(2)};
      case Islev::SetItem: return {metin(2)};
      default: return {};
    }
  }

  Kelime yeniTutamak() { return sonrakiTutamak_.fetch_add(1); }

  Cagri gorevOlustur(const std::vector<Kelime>& a) {
    std::lock_guard k(mu_);
    Gorev g{static_cast<std::int32_t>(a.at(0)), reinterpret_cast<const char*>(a.at(1)), a.at(1), a.at(2)};
    gorevDosyalari_.push_back(g.dosya);
    const Kelime h = yeniTutamak();
    gorevler_[h] = g;
    return {h, 0};
  }

  Cagri baglan(const std::vector<Kelime>& a) {
    Gorev g;
    {
      std::lock_guard k(mu_);
      g = gorevler_.at(a.at(2));
    }
    const std::uint32_t kimlik = sonrakiKimlik.fetch_add(1);
    *reinterpret_cast<std::uint32_t*>(a.at(1)) = kimlik;
    const Tamamlanma t = tamamlanma;
    if (g.kod == static_cast<std::int32_t>(uplINF) && t.bilgiDosyasi && t.taskError == 0) {
      std::ofstream(g.dosya, std::ios::binary) << *t.bilgiDosyasi;
    }
    if (t.zaman == Tamamlanma::Zaman::Erken) {
      rawTask kayit{};
      kayit.TaskError = t.taskError;
      kayit.SysErrorCode = t.sysErrorCode;
      onTask(kimlik, tsStopped, reinterpret_cast<Kelime>(&kayit), 0, 0);
    } else if (t.zaman == Tamamlanma::Zaman::Sonra) {
      std::optional<std::pair<Kelime, Kelime>> metinler;
      if (t.metinleriGecOku) metinler.emplace(g.dosyaAdresi, g.ipAdresi);
      tamamla(kimlik, t.taskError, t.sysErrorCode, t.gecikme, tsStopped, false, metinler);
    }
    return {1, 0};
  }

  Cagri alanYaz(const std::vector<Kelime>& a) {
    std::lock_guard k(mu_);
    const auto no = static_cast<std::int32_t>(a.at(1));
    if (reddedilenAlan == no) return {0, 0};
    alanlar_.emplace_back(no, reinterpret_cast<const char*>(a.at(2)));
    return {1, 0};
  }

  Cagri kaydet(const std::vector<Kelime>& a) {
    std::lock_guard k(mu_);
    std::ofstream f(reinterpret_cast<const char*>(a.at(1)), std::ios::binary | std::ios::trunc);
    for (const auto& [no, deger] : alanlar_) f << no << '=' << deger << "\r\n";
    return {f ? 1u : 0u, 0};
  }

  struct Gorev {
    std::int32_t kod = 0;
    std::string dosya;
    Kelime dosyaAdresi = 0;  // the caller's strings, as handed over
    Kelime ipAdresi = 0;
  };

  mutable std::mutex mu_;
  std::vector<KayitliCagri> cagrilar_;
  std::vector<std::pair<std::int32_t, std::string>> alanlar_;
  std::vector<std::string> gorevDosyalari_;
  std::map<Kelime, Gorev> gorevler_;
  std::atomic<Kelime> sonrakiTutamak_{0x1000};
  std::vector<std::pair<std::string, std::string>> gecOkunanlar_;
  std::vector<std::jthread> teslimatlar_;
};

}  // namespace varnik::sdl::test
