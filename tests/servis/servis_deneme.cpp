// The service as the product runs it, for tests under the service manager of Wine. Wine
// starts services from services.exe but in session 1, so the product itself would pick
// console mode there; this program goes straight to runService. Only main differs.
//
//   servis_deneme.exe [KEY=VALUE ...]   set these in the environment, then run the service
//   servis_deneme.exe --mod             print the mode decision's facts and exit
//
// A service's environment is the service manager's, so settings come as arguments in the
// service's command line. Without ADDR the server listens on 127.0.0.1 at a free port.
// Before running, the mode decision's facts are written to "mod.txt" beside the program.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmd/api/mod.hpp"
#include "cmd/api/servis.hpp"
#include "internal/ortak/log.hpp"

namespace {

// One line, UTF-8.
std::string modSatiri() {
  const varnik::ModSorulari sorular = varnik::sistemModSorulari();
  auto e = sorular.ebeveyn();
  auto karar = varnik::servisModundaMi();
  if (!e) return "hata=" + e.error().metin() + "\n";
  if (!karar) return "hata=" + karar.error().metin() + "\n";
  std::string oturum = "-";
  if (e->bulundu) {
    auto o = sorular.oturum(e->no);
    if (!o) {
      oturum = "hata";
    } else if (o->durum == varnik::OturumYaniti::Durum::Okundu) {
      oturum = std::to_string(o->oturum);
    } else {
      oturum = o->durum == varnik::OturumYaniti::Durum::ErisimYok ? "erisim-yok" : "surec-yok";
    }
  }
  return "ebeveyn=" + e->ad + " bulundu=" + std::to_string(e->bulundu) + " oturum=" + oturum +
         " karar=" + (*karar ? "servis" : "konsol") + "\n";
}

std::filesystem::path exeKlasoru() {
  wchar_t yol[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, yol, static_cast<DWORD>(std::size(yol)));
  return std::filesystem::path(std::wstring(yol, n)).parent_path();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::string satir = modSatiri();
  if (argc == 2 && std::wstring(argv[1]) == L"--mod") {
    std::fputs(satir.c_str(), stdout);
    return 0;
  }
  {
    std::ofstream f(exeKlasoru() / "mod.txt", std::ios::binary);
    f << satir;
  }

  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const auto esit = a.find(L'=');
    if (esit == std::wstring::npos || esit == 0) continue;
    _wputenv_s(a.substr(0, esit).c_str(), a.substr(esit + 1).c_str());
  }
  if (const char* adres = std::getenv("ADDR"); adres == nullptr || *adres == '\0') {
    _wputenv_s(L"ADDR", L"127.0.0.1:0");
  }

  if (auto e = varnik::runService(); !e) {
    varnik::logla(e.error().metin());
    return 1;
  }
  return 0;
}
