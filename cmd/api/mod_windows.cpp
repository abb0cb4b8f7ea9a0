/*
 * Answers the questions of ModSorulari through Win32. One process snapshot yields this process's
 * entry and, by the parent number in it, the parent's; ProcessIdToSessionId yields the sessions.
 * Failures the decision can act on become a state, the others an error with the system's code.
 */
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <memory>
#include <optional>

#include "cmd/api/mod.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

struct TutamacKapatici {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using Anlik = std::unique_ptr<void, TutamacKapatici>;

struct SurecKaydi {
  DWORD ebeveynNo;
  std::wstring ad;
};

// Walks the snapshot for one process number; empty when it is not in the list.
Sonuclu<std::optional<SurecKaydi>> bul(HANDLE anlik, DWORD no) {
  PROCESSENTRY32W kayit{};
  // Process32FirstW fails unless dwSize is set beforehand.
  kayit.dwSize = sizeof kayit;
  if (!Process32FirstW(anlik, &kayit)) {
    if (GetLastError() == ERROR_NO_MORE_FILES) return std::nullopt;
    return hataDon(sistemHatasi("süreç listesi okunamadı", GetLastError()));
  }
  do {
    if (kayit.th32ProcessID == no) return SurecKaydi{kayit.th32ParentProcessID, kayit.szExeFile};
  } while (Process32NextW(anlik, &kayit));
  // Process32NextW returns FALSE both at the end of the list and on a failure; only the last error
  // tells them apart.
  if (GetLastError() != ERROR_NO_MORE_FILES) return hataDon(sistemHatasi("süreç listesi okunamadı", GetLastError()));
  return std::nullopt;
}

Sonuclu<EbeveynKaydi> ebeveyn() {
  HANDLE tutamac = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (tutamac == INVALID_HANDLE_VALUE) return hataDon(sistemHatasi("süreç listesi alınamadı", GetLastError()));
  // Wrapped only after the check: INVALID_HANDLE_VALUE is not null, so the unique_ptr would pass
  // it to CloseHandle.
  Anlik anlik(tutamac);

  auto ben = bul(anlik.get(), GetCurrentProcessId());
  if (!ben) return hataDon(ben.error());
  if (!*ben) return hataDon("süreç listesinde bu süreç yok");

  auto ebeveyn = bul(anlik.get(), (*ben)->ebeveynNo);
  if (!ebeveyn) return hataDon(ebeveyn.error());
  // A parent that has already exited is not in the list; bulundu stays false, which leads to
  // console mode and not to an error.
  if (!*ebeveyn) return EbeveynKaydi{};
  return EbeveynKaydi{true, dar((*ebeveyn)->ad), (*ben)->ebeveynNo};
}

Sonuclu<OturumYaniti> oturum(std::uint32_t surecNo) {
  DWORD no = 0;
  if (ProcessIdToSessionId(surecNo, &no)) return OturumYaniti{OturumYaniti::Durum::Okundu, no};
  const DWORD kod = GetLastError();
  // The session number stays at its default 0 here, the very value that means a service, so durum
  // must be checked before oturum is used.
  if (kod == ERROR_ACCESS_DENIED) return OturumYaniti{OturumYaniti::Durum::ErisimYok};
  // The process ended after the snapshot was taken.
  if (kod == ERROR_INVALID_PARAMETER) return OturumYaniti{OturumYaniti::Durum::SurecYok};
  return hataDon(sistemHatasi("üst sürecin oturumu alınamadı", kod));
}

Sonuclu<std::uint32_t> kendiOturumu() {
  DWORD no = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &no)) return std::uint32_t{no};
  return hataDon(sistemHatasi("bu sürecin oturumu alınamadı", GetLastError()));
}

}  // namespace

ModSorulari sistemModSorulari() { return ModSorulari{ebeveyn, oturum, kendiOturumu}; }

Sonuclu<bool> servisModundaMi() { return servisModuSorgula(sistemModSorulari()); }

}  // namespace varnik
