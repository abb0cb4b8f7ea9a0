// Stands in for the system's icacls.exe in a test prefix. Wine enforces no rights and its
// own icacls does nothing, so what the installer and servis-kur.cmd ask of the tool is
// all a test can see: each run appends its arguments (the command line after the program
// name as given, less trailing blanks, which cmd leaves before a redirection; as UTF-8)
// as one line to the file named by VARNIK_ICACLS_KAYIT,
// then exits with VARNIK_ICACLS_CIKIS (default 0), so a refusing tool can be played too.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <string>

namespace {

std::wstring ortam(const wchar_t* ad) {
  wchar_t tampon[1024];
  const DWORD n = GetEnvironmentVariableW(ad, tampon, 1024);
  return n > 0 && n < 1024 ? std::wstring(tampon, n) : std::wstring();
}

// The command line less its first word, which Windows parses as the program's name, and
// less trailing blanks.
std::wstring argumanlar(const wchar_t* satir) {
  const wchar_t* p = satir;
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  std::wstring sonuc = p;
  while (!sonuc.empty() && (sonuc.back() == L' ' || sonuc.back() == L'\t')) sonuc.pop_back();
  return sonuc;
}

std::string utf8(const std::wstring& metin) {
  if (metin.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string sonuc(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(),
                        n, nullptr, nullptr);
  }
  return sonuc;
}

}  // namespace

int main() {
  const std::wstring kayit = ortam(L"VARNIK_ICACLS_KAYIT");
  if (!kayit.empty()) {
    FILE* f = _wfopen(kayit.c_str(), L"ab");
    if (f == nullptr) return 90;
    const std::string satir = utf8(argumanlar(GetCommandLineW())) + "\n";
    const bool yazildi = std::fwrite(satir.data(), 1, satir.size(), f) == satir.size();
    if (std::fclose(f) != 0 || !yazildi) return 91;
  }
  const std::wstring cikis = ortam(L"VARNIK_ICACLS_CIKIS");
  return cikis.empty() ? 0 : static_cast<int>(std::wcstol(cikis.c_str(), nullptr, 10));
}
