#pragma once
// What the status route tells of the program and its scale link, beside the operations
// the API itself records. Plain values fixed at start, and one question asked afresh on
// every status request, which must answer at once.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnik::model {

// The communication agent's state as the scale client last saw it: no handle, a handle
// the library does not report as running, or a running agent.
enum class AjanDurumu { Yok, Olusturuldu, Calisiyor };

// The scale work in the server's queue: the requests' operations and the stored
// deliveries' tries alike.
struct KuyrukDurumu {
  std::size_t bekleyen = 0;  // queued, not yet begun
  std::size_t calisan = 0;   // begun, not yet ended
};

struct KopruBilgisi {
  std::string surum;  // the program's version, set by the build
  std::chrono::system_clock::time_point baslangic = std::chrono::system_clock::now();
  // The same moment on the steady clock, so the running time survives a clock change.
  std::chrono::steady_clock::time_point baslangicAni = std::chrono::steady_clock::now();
  std::string kutuphaneYolu;
  std::optional<std::string> kutuphaneSurumu;  // the file's version resource, when it has one
  std::string kodSayfasi;                      // "1254" on Windows, the locale's codeset natively
  // Who may call the bridge, as the settings have it: whether an access key is in force
  // (never the key itself) and the web origins named for browsers.
  bool anahtarGerekli = false;
  std::vector<std::string> izinliKokenler;
  // Never waits for a scale operation.
  std::function<AjanDurumu()> ajanDurumu = [] { return AjanDurumu::Yok; };
  // Never waits either.
  std::function<KuyrukDurumu()> kuyrukDurumu = [] { return KuyrukDurumu{}; };
};

}  // namespace varnik::model
