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
//
// For the log's rotation, VARNIK_DENEME_GUNLUK=TAG:N (an argument like the others): once
// a file "satir-yaz" appears beside the program, which the test makes when the service
// runs, N numbered lines "deneme TAG NNNNNN ..." go to the log, then the file
// "satir-bitti" is made. The lines are padded to about a kilobyte, so that a few
// thousand roll a file of 1 MiB over several times.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <thread>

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

// Waits for `yol` to appear or for the stop; only its existence is looked at, so no
// handle is ever open on a file the service's log might rename.
bool bekle(const std::filesystem::path& yol, std::stop_token dur) {
  while (!dur.stop_requested()) {
    std::error_code e;
    if (std::filesystem::exists(yol, e)) return true;
    Sleep(50);
  }
  return false;
}

// The lines of VARNIK_DENEME_GUNLUK, on a thread of its own that the stop ends.
std::jthread gunlukSatirlari(const std::filesystem::path& klasor) {
  const char* d = std::getenv("VARNIK_DENEME_GUNLUK");
  if (d == nullptr) return {};
  const std::string deger = d;
  const auto iki = deger.find(':');
  if (iki == std::string::npos) return {};
  const std::string etiket = deger.substr(0, iki);
  const int sayi = std::atoi(deger.c_str() + iki + 1);
  return std::jthread([klasor, etiket, sayi](std::stop_token dur) {
    if (!bekle(klasor / "satir-yaz", dur)) return;
    const std::string dolgu(960, '.');
    for (int i = 0; i < sayi; ++i) varnik::loglaf("deneme {} {:06} {}", etiket, i, dolgu);
    std::ofstream(klasor / "satir-bitti", std::ios::binary) << sayi;
  });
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

  const std::jthread satirlar = gunlukSatirlari(exeKlasoru());
  if (auto e = varnik::runService(); !e) {
    varnik::logla(e.error().metin());
    return 1;
  }
  return 0;
}
