// The platform-neutral half of the binding: the run-once guard, the whole of loadDLL
// (the library's path, the messages, the exports in binding order), the Kutuphane over
// the bound exports, and the message texts. The platform files only open a library, look
// up a name and make the call.
#include <array>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/dll_platform.hpp"

namespace varnik::sdl {
namespace {

std::once_flag loadOnce;
std::optional<Hata> loadErr;
// Written once by loadDLL under loadOnce, read without a lock afterwards; `bagli`
// publishes the procedure handles to callers that did not go through Load.
std::string bagliYol;
std::array<const void*, kIslevSayisi> proc{};
std::atomic<bool> bagli{false};
std::atomic<Kelime> geriCagirmaAdresi{0};

class SistemKutuphanesi final : public Kutuphane {
 public:
  Durum yukle() override { return Load(); }
  Cagri cagir(Islev islev, std::initializer_list<Kelime> argumanlar) override {
    return detay::cagirBagli(islev, argumanlar);
  }
  Kelime geriCagirma() const override { return detay::callbackPtr(); }
};

}  // namespace

Durum Load() {
  std::call_once(loadOnce, [] {
    if (auto d = detay::loadDLL(); !d) loadErr = std::move(d.error());
  });
  if (loadErr) return hataDon(*loadErr);
  return {};
}

namespace detay {

Kelime callbackPtr() noexcept { return geriCagirmaAdresi.load(std::memory_order_acquire); }

Durum loadDLL() {
  auto exe = calisanDosyaYolu();
  if (!exe) return hataDon(exe.error());
  const std::filesystem::path yol = exe->parent_path() / "SDLSYNC.dll";
  const std::u8string u8 = yol.u8string();
  bagliYol.assign(reinterpret_cast<const char*>(u8.data()), u8.size());

  if (!dosyaIncelenebilir(yol)) {
    return hataDon("SDLSYNC.dll bulunamadı (" + bagliYol + "); exe ile aynı klasörde olmalı");
  }

  geriCagirmaAdresi.store(reinterpret_cast<Kelime>(geriCagirmaGirisi()), std::memory_order_release);

  auto dll = kutuphaneAc(yol);
  if (!dll) {
    return hataDon(Hata::sar("SDLSYNC.dll yüklenemedi", Hata::sistemSar("Failed to load " + bagliYol, dll.error())));
  }
  for (std::size_t i = 0; i < kIslevSayisi; ++i) {
    auto adres = disaAktarimBul(*dll, kDisaAktarimAdlari[i]);
    if (!adres) {
      return hataDon(Hata::sistemSar(
          "Failed to find " + std::string(kDisaAktarimAdlari[i]) + " procedure in " + bagliYol, adres.error()));
    }
    proc[i] = *adres;
  }
  bagli.store(true, std::memory_order_release);
  return {};
}

Cagri cagirBagli(Islev islev, std::initializer_list<Kelime> argumanlar) noexcept {
  const auto i = static_cast<std::size_t>(islev);
  if (i >= kIslevSayisi || !bagli.load(std::memory_order_acquire)) return {0, islevYokKodu()};
  return platformCagir(proc[i], argumanlar);
}

}  // namespace detay

const std::string& kutuphaneYolu() { return bagliYol; }

Kutuphane& sistemKutuphanesi() {
  static SistemKutuphanesi kutuphane;
  return kutuphane;
}

std::string taskHataAdi(std::int32_t kod) {
  static constexpr const char* kAdlar[] = {
      "TS_OK",       "TE_FILE_NOT_FOUND", "TE_UNSUPPORTED_OPERATION", "TE_DATA_SEND",
      "TE_BAD_DATA", "TE_DATA_TOO_LONG",  "TE_EMPTY_DATA"};
  if (kod >= 0 && kod < static_cast<std::int32_t>(std::size(kAdlar))) return kAdlar[kod];
  return "TE_" + std::to_string(kod);
}

std::string hataMetni(std::uint32_t sonHata) {
  if (sonHata == 0) return {};
  return sistemMesaji(sonHata);
}

std::string hataMetni(const Hata& e) {
  const auto kod = e.sistemKodu();
  if (!kod) return {};
  return hataMetni(*kod);
}

}  // namespace varnik::sdl
