#pragma once
// The service's state machine, kept apart from the Windows service manager so that it
// runs, and is tested, on every platform. The platform hands control requests in over
// `requests`, takes each status report over `changes` (a rendezvous, so a report has
// been taken over before Execute goes on), and reports the service stopped with the
// exit code once Execute has returned.

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "cmd/api/kanal.hpp"
#include "cmd/api/serve.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik {

inline constexpr const char* kServisAdi = "VarnikServis";

// Service states, commands and accepted controls, numbered as the service manager
// numbers them.
enum class ServisHali : std::uint32_t { Durdu = 1, Basliyor = 2, Duruyor = 3, Calisiyor = 4 };
inline constexpr std::uint32_t kKomutDurdur = 1;
inline constexpr std::uint32_t kKomutSorgula = 4;
inline constexpr std::uint32_t kKomutKapanis = 5;
inline constexpr std::uint32_t kKabulDurdur = 1;
inline constexpr std::uint32_t kKabulKapanis = 4;

// What Execute chooses in a status report; the platform adds the service type and the
// exit codes.
struct ServisDurumu {
  ServisHali hal = ServisHali::Durdu;
  std::uint32_t kabulEdilenler = 0;
  std::uint32_t kontrolNoktasi = 0;
  std::uint32_t beklemeIpucu = 0;
  friend bool operator==(const ServisDurumu&, const ServisDurumu&) = default;
};

// One control request as the platform hands it over. Only `komut` and `simdikiDurum`
// are read.
struct KontrolIstegi {
  std::uint32_t komut = 0;
  std::uint32_t olayTuru = 0;
  std::uintptr_t olayVerisi = 0;
  ServisDurumu simdikiDurum;  // the last status that was reported successfully
  std::uintptr_t baglamKelimesi = 0;
};

struct ServisSonucu {
  bool servisOzel = false;  // always false: the exit code is a Win32 one
  std::uint32_t cikisKodu = 0;
  friend bool operator==(const ServisSonucu&, const ServisSonucu&) = default;
};

using SunucuIslevi = std::function<Durum(std::stop_token)>;

class varnikService {
 public:
  // `calistir` is what the worker task runs: the program's serve, or a test's own.
  explicit varnikService(SunucuIslevi calistir = serve) : calistir_(std::move(calistir)) {}

  // Runs the server on a worker task until a stop or shutdown request arrives or the
  // server ends by itself. Exit code 0 after an orderly stop, 1 (logged as
  // "servis durdu: ...") when the server failed. The start arguments are ignored.
  ServisSonucu Execute(std::span<const std::string> baslatmaArgumanlari,
                       Kanal<KontrolIstegi>& requests, Kanal<ServisDurumu>& changes);

 private:
  SunucuIslevi calistir_;
};

// Sends the log to "varnik_servis.log" beside the executable (rotated at VARNIK_GUNLUK_MB
// MiB, default 10, with five earlier files kept), connects the process to the
// service control manager as "VarnikServis" and returns once the service has stopped:
// no error after a normal stop, or the error of the connection to the manager.
Durum runService();

}  // namespace varnik
