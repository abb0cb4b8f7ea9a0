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
  kayit.dwSize = sizeof kayit;
  if (!Process32FirstW(anlik, &kayit)) {
    if (GetLastError() == ERROR_NO_MORE_FILES) return std::nullopt;
    return hataDon(sistemHatasi("süreç listesi okunamadı", GetLastError()));
  }
  do {
    if (kayit.th32ProcessID == no) return SurecKaydi{kayit.th32ParentProcessID, kayit.szExeFile};
  } while (Process32NextW(anlik, &kayit));
  if (GetLastError() != ERROR_NO_MORE_FILES) return hataDon(sistemHatasi("süreç listesi okunamadı", GetLastError()));
  return std::nullopt;
}

}  // namespace

Sonuclu<EbeveynSureci> ebeveynSureci() {
  HANDLE tutamac = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (tutamac == INVALID_HANDLE_VALUE) return hataDon(sistemHatasi("süreç listesi alınamadı", GetLastError()));
  Anlik anlik(tutamac);

  const DWORD benim = GetCurrentProcessId();
  auto ben = bul(anlik.get(), benim);
  if (!ben) return hataDon(ben.error());
  if (!*ben) return hataDon("süreç listesinde bu süreç yok");

  auto ebeveyn = bul(anlik.get(), (*ben)->ebeveynNo);
  if (!ebeveyn) return hataDon(ebeveyn.error());
  if (!*ebeveyn) return EbeveynSureci{};

  DWORD oturum = 0;
  if (!ProcessIdToSessionId((*ben)->ebeveynNo, &oturum)) {
    // The parent ended after the snapshot was taken: as good as not found.
    if (GetLastError() == ERROR_INVALID_PARAMETER) return EbeveynSureci{};
    return hataDon(sistemHatasi("üst sürecin oturumu alınamadı", GetLastError()));
  }
  return EbeveynSureci{true, dar((*ebeveyn)->ad), oturum};
}

Sonuclu<bool> servisModundaMi() {
  auto ebeveyn = ebeveynSureci();
  if (!ebeveyn) return hataDon(ebeveyn.error());
  return servisModuKarari(ebeveyn->ad, ebeveyn->bulundu, ebeveyn->oturum);
}

}  // namespace varnik
