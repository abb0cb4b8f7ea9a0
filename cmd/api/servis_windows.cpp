// The service mode's Windows side: connects the process to the service control manager,
// turns its control requests into Execute's requests and Execute's reports into
// SetServiceStatus calls.

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cmd/api/servis.hpp"
#include "internal/ortak/gunluk_ayari.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

constexpr wchar_t kServisAdiW[] = L"VarnikServis";
constexpr wchar_t kLogDosyasi[] = L"varnik_servis.log";

// What the dispatcher's threads share while the service runs. It lives in runService's
// frame, which outlasts every call the dispatcher makes: ServiceMain and the control
// handler are both called from inside StartServiceCtrlDispatcherW.
class ServisOrtami {
 public:
  Kanal<KontrolIstegi> requests{kSinirsizOda};  // the handler must never wait
  Kanal<ServisDurumu> changes{0};

  void bildir(SERVICE_STATUS_HANDLE tutamac, const ServisDurumu& durum, DWORD win32Kodu = NO_ERROR,
              DWORD ozelKod = 0) {
    SERVICE_STATUS s{};
    s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = static_cast<DWORD>(durum.hal);
    s.dwControlsAccepted = durum.kabulEdilenler;
    s.dwWin32ExitCode = win32Kodu;
    s.dwServiceSpecificExitCode = ozelKod;
    s.dwCheckPoint = durum.kontrolNoktasi;
    s.dwWaitHint = durum.beklemeIpucu;
    if (!SetServiceStatus(tutamac, &s)) {
      loglaf("servis durumu bildirilemedi: {}", sistemHatasi("SetServiceStatus", GetLastError()).metin());
      return;
    }
    std::lock_guard k(mu_);
    son_ = durum;
  }

  ServisDurumu sonDurum() {
    std::lock_guard k(mu_);
    return son_;
  }

 private:
  std::mutex mu_;
  ServisDurumu son_;
};

// ServiceMain gets no context argument, so it reaches the shared state through this
// pointer, set for exactly as long as the dispatcher runs.
std::atomic<ServisOrtami*> etkinOrtam{nullptr};

struct OrtamKaydi {
  explicit OrtamKaydi(ServisOrtami& o) { etkinOrtam.store(&o); }
  ~OrtamKaydi() { etkinOrtam.store(nullptr); }
  OrtamKaydi(const OrtamKaydi&) = delete;
  OrtamKaydi& operator=(const OrtamKaydi&) = delete;
};

DWORD WINAPI kontrolIsleyici(DWORD komut, DWORD olayTuru, LPVOID olayVerisi, LPVOID baglam) {
  auto* ortam = static_cast<ServisOrtami*>(baglam);
  ortam->requests.gonder(KontrolIstegi{komut, olayTuru, reinterpret_cast<std::uintptr_t>(olayVerisi),
                                       ortam->sonDurum(), reinterpret_cast<std::uintptr_t>(baglam)});
  switch (komut) {
    case kKomutDurdur:
    case kKomutKapanis:
    case kKomutSorgula:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

// Runs on a thread of the dispatcher: Execute on a task of its own, this thread passing
// its reports on until it has returned, then the final report with its exit code.
void WINAPI servisAna(DWORD argc, LPWSTR* argv) {
  ServisOrtami* ortam = etkinOrtam.load();
  if (!ortam) return;
  SERVICE_STATUS_HANDLE tutamac = RegisterServiceCtrlHandlerExW(kServisAdiW, kontrolIsleyici, ortam);
  if (!tutamac) {
    loglaf("servis kontrol işleyicisi kurulamadı: {}",
           sistemHatasi("RegisterServiceCtrlHandlerExW", GetLastError()).metin());
    return;
  }

  std::vector<std::string> argumanlar;
  for (DWORD i = 0; i < argc; ++i) argumanlar.push_back(dar(argv[i]));

  ServisSonucu sonuc{false, 1};
  try {
    std::jthread yurutucu([&] {
      sonuc = varnikService{}.Execute(argumanlar, ortam->requests, ortam->changes);
      ortam->changes.kapat();
    });
    while (auto durum = ortam->changes.al()) ortam->bildir(tutamac, *durum);
  } catch (const std::system_error& e) {
    loglaf("servis durdu: {}", Hata::sar("servis görevi başlatılamadı", Hata(e.what())).metin());
  }
  ortam->requests.kapat();

  const ServisDurumu durdu{ServisHali::Durdu, 0, 0, 0};
  if (sonuc.servisOzel) {
    ortam->bildir(tutamac, durdu, ERROR_SERVICE_SPECIFIC_ERROR, sonuc.cikisKodu);
  } else {
    ortam->bildir(tutamac, durdu, sonuc.cikisKodu, 0);
  }
}

}  // namespace

Durum runService() {
  // Without a log file the service still runs; the log then goes where nobody sees it.
  // The size setting's warning is written once the file is the log, where it is read.
  std::string uyari;
  const GunlukDongusu dongu = gunlukDongusuOku(std::getenv("VARNIK_GUNLUK_MB"), uyari);
  if (auto yol = calisanDosyaYolu()) {
    (void)logDosyayaYonlendir(dar((yol->parent_path() / kLogDosyasi).wstring()), dongu);
  }
  if (!uyari.empty()) logla(uyari);

  ServisOrtami ortam;
  OrtamKaydi kayit(ortam);
  SERVICE_TABLE_ENTRYW tablo[] = {{const_cast<LPWSTR>(kServisAdiW), servisAna}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(tablo)) {
    return hataDon(sistemHatasi("servis yöneticisine bağlanılamadı", GetLastError()));
  }
  return {};
}

}  // namespace varnik
