#include <winsock2.h>
#include <windows.h>

#include "tests/sim/terazi_sureci.hpp"

namespace varnik::sim::test {
namespace {

// Wine's own path helpers; they exist only when we run under Wine, which is the only
// place a native terazi-sim can be started from a Windows program.
using UnixAdiFn = char*(CDECL*)(const WCHAR*);
using DosAdiFn = WCHAR*(CDECL*)(const char*);

template <class F>
F wineIslevi(const char* ad) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), ad)));
}

std::wstring genis(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument quoted the way the Windows command-line parser splits it back.
void argumanEkle(std::wstring& satir, const std::wstring& a) {
  if (!satir.empty()) satir += L' ';
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) {
    satir += a;
    return;
  }
  satir += L'"';
  std::size_t tersBolu = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++tersBolu;
      continue;
    }
    satir.append(c == L'"' ? tersBolu * 2 + 1 : tersBolu, L'\\');
    tersBolu = 0;
    satir += c;
  }
  satir.append(tersBolu * 2, L'\\');
  satir += L'"';
}

}  // namespace

// The DOS form of a native path, or why there is none.
std::expected<std::wstring, std::string> dosYolu(const std::string& program) {
  auto dosAdi = wineIslevi<DosAdiFn>("wine_get_dos_file_name");
  if (dosAdi == nullptr) return std::unexpected("yerel terazi-sim yalnızca Wine altında başlatılabilir");
  WCHAR* dos = dosAdi(program.c_str());
  if (dos == nullptr) return std::unexpected(program + ": Wine yolu çevrilemedi");
  std::wstring yol(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return yol;
}

std::optional<std::string> programYoksaNeden(const std::string& program) {
  auto yol = dosYolu(program);
  if (!yol) return yol.error();
  if (GetFileAttributesW(yol->c_str()) == INVALID_FILE_ATTRIBUTES) {
    return program + " yok (yerel yapıda terazi-sim derlenmedi mi?)";
  }
  return std::nullopt;
}

std::expected<long, std::string> programBaslat(const std::string& program, const std::vector<std::string>& argumanlar) {
  auto uygulama = dosYolu(program);
  if (!uygulama) return std::unexpected(uygulama.error());
  std::wstring satir;
  argumanEkle(satir, L"terazi-sim");
  for (const std::string& a : argumanlar) argumanEkle(satir, genis(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(uygulama->c_str(), satir.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return std::unexpected(program + " başlatılamadı: " + std::to_string(GetLastError()));
  }
  // Wine hands out no usable handle for a native process; the control connection is
  // what ends it.
  if (pi.hThread != nullptr) CloseHandle(pi.hThread);
  if (pi.hProcess != nullptr) CloseHandle(pi.hProcess);
  return 0L;
}

void programiBekle(long) {}

std::string simIcinYol(const std::filesystem::path& yol) {
  auto unixAdi = wineIslevi<UnixAdiFn>("wine_get_unix_file_name");
  if (unixAdi == nullptr) return yol.string();
  char* u = unixAdi(yol.wstring().c_str());
  if (u == nullptr) return yol.string();
  std::string s(u);
  HeapFree(GetProcessHeap(), 0, u);
  return s;
}

}  // namespace varnik::sim::test
