#pragma once
// Fault switches. Each is an environment variable read once, when the library is
// loaded; a file named by SDLSYNC_SIM_AYAR, read again at every call, overrides them
// key by key, so a test can turn a fault on and off while the program runs.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::sim {

// How the completion callback is made (SDLSYNC_SIM_GERI_CAGIRMA).
struct GeriCagirmaModu {
  enum Tur {
    Normal,
    Erken,  // Connect returns only after the callback has been made
    Gec,    // the callback waits `deger` ms after the exchange
    Iki,    // the callback is made twice
    Durum,  // first a callback with state `deger`, then the normal one
    Bos,    // one callback with a null record, nothing else
    Hic,    // no callback at all
  };
  Tur tur = Normal;
  std::uint32_t deger = 0;
};

// A refused item number and the record's error text (SDLSYNC_SIM_ALAN_HATA).
struct AlanHatasi {
  std::int32_t alanNo;
  std::optional<std::string> metin;
};

// One view of the switches, taken at the start of an export call.
class Ayarlar {
 public:
  // Environment (as read at load) overlaid by the override file, if there is one.
  static Ayarlar simdiki();
  // Only the given pairs; for tests of the parsing rules.
  static Ayarlar bunlardan(std::map<std::string, std::string, std::less<>> degerler);

  // The number of a numeric switch: set, non-empty and decimal; otherwise off.
  std::optional<std::uint32_t> sayi(std::string_view anahtar) const;
  // A text switch: on whenever the key is present, its value possibly empty.
  std::optional<std::string> metin(std::string_view anahtar) const;

  std::optional<AlanHatasi> alanHatasi() const;
  GeriCagirmaModu geriCagirma() const;
  // The path of the call log, when one is asked for.
  std::optional<std::string> cagriKaydi() const;
  // How long the library waits on a silent scale before it gives up.
  std::chrono::milliseconds zamanAsimi() const;
  // How long a task holds its file open after the exchange, before its callback; 0: not.
  std::chrono::milliseconds dosyaTutma() const;

 private:
  std::map<std::string, std::string, std::less<>> degerler_;
};

// Parses the override file's text: KEY=VALUE lines; blank lines and lines starting with
// '#' are skipped, a trailing CR is dropped, the value keeps every other byte.
std::map<std::string, std::string, std::less<>> ayarMetniniCoz(std::string_view metin);

// The switch names other programs rely on.
namespace anahtar {
inline constexpr std::string_view kAyarDosyasi = "SDLSYNC_SIM_AYAR";
inline constexpr std::string_view kAjanOlusturHata = "SDLSYNC_SIM_AJAN_OLUSTUR_HATA";
inline constexpr std::string_view kAjanBaslatHata = "SDLSYNC_SIM_AJAN_BASLAT_HATA";
inline constexpr std::string_view kGorevHata = "SDLSYNC_SIM_GOREV_HATA";
inline constexpr std::string_view kBaglanHata = "SDLSYNC_SIM_BAGLAN_HATA";
inline constexpr std::string_view kPaketHata = "SDLSYNC_SIM_PAKET_HATA";
inline constexpr std::string_view kVeriHata = "SDLSYNC_SIM_VERI_HATA";
inline constexpr std::string_view kAlanHata = "SDLSYNC_SIM_ALAN_HATA";
inline constexpr std::string_view kPushHata = "SDLSYNC_SIM_PUSH_HATA";
inline constexpr std::string_view kKaydetHata = "SDLSYNC_SIM_KAYDET_HATA";
inline constexpr std::string_view kGeriCagirma = "SDLSYNC_SIM_GERI_CAGIRMA";
inline constexpr std::string_view kKayit = "SDLSYNC_SIM_KAYIT";
inline constexpr std::string_view kZamanAsimiMs = "SDLSYNC_SIM_ZAMAN_ASIMI_MS";
inline constexpr std::string_view kDosyaTutMs = "SDLSYNC_SIM_DOSYA_TUT_MS";
}  // namespace anahtar

}  // namespace varnik::sim
