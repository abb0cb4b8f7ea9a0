// The platform-neutral half of the binding: the run-once guard, the Kutuphane over the
// bound exports, and the message texts.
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
// Written once by loadDLL under loadOnce.
std::string bagliYol;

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
void kutuphaneYolunuKaydet(std::string yol) { bagliYol = std::move(yol); }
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
