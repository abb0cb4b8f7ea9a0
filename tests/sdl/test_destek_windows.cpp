/*
 * Windows helpers for tests: they locate the running executable's folder, run a child process to
 * its end with its output in a file, and set up memory and environment conditions. The last two
 * are scoped objects whose destructors release the pages or put the variables back, so the effect
 * lasts as long as the object.
 */
#include <windows.h>

#include <cstdlib>

#include "internal/ortak/sistem.hpp"
#include "tests/sdl/test_destek.hpp"

namespace varnik::sdl::test {

std::filesystem::path calisanKlasor() {
  std::wstring yol(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, yol.data(), static_cast<DWORD>(yol.size()));
  yol.resize(n);
  return std::filesystem::path(yol).parent_path();
}

int calistir(const std::filesystem::path& exe, const std::vector<std::string>& argumanlar,
             const std::filesystem::path& klasor, const std::filesystem::path& cikti) {
  // TRUE makes the handle inheritable; the child can write to it only because CreateProcessW is
  // also told to inherit handles.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE dosya = CreateFileW(cikti.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (dosya == INVALID_HANDLE_VALUE) return -1;

  std::wstring komut = L"\"" + exe.wstring() + L"\"";
  for (const auto& a : argumanlar) komut += L" " + std::wstring(a.begin(), a.end());  // ASCII words only

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = dosya;
  si.hStdError = dosya;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may modify the command line, so it gets komut's own writable buffer.
  const BOOL basladi = CreateProcessW(exe.c_str(), komut.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      klasor.c_str(), &si, &pi);
  // The child holds its own inherited copy, so this one is closed whether or not the start
  // succeeded.
  CloseHandle(dosya);
  if (!basladi) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD durum = 0;
  GetExitCodeProcess(pi.hProcess, &durum);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(durum);
}

KorumaliSayfa::KorumaliSayfa() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  boyut_ = si.dwPageSize;
  // With 4096-byte pages, offsets 0 to 4095 stay usable and touching offset 4096 faults at once.
  void* p = VirtualAlloc(nullptr, 2 * boyut_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) std::abort();
  bas_ = static_cast<char*>(p);
  DWORD eski;
  if (!VirtualProtect(bas_ + boyut_, boyut_, PAGE_NOACCESS, &eski)) std::abort();
}

// MEM_RELEASE requires size 0 and frees both pages together.
KorumaliSayfa::~KorumaliSayfa() { VirtualFree(bas_, 0, MEM_RELEASE); }

GeciciKlasorAyari::GeciciKlasorAyari(const std::string& utf8Yol) {
  for (const char* ad : {"TMP", "TEMP"}) {
    const std::wstring g = genis(ad);
    std::wstring tampon(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(g.c_str(), tampon.data(), static_cast<DWORD>(tampon.size()));
    eski_.emplace_back(ad, n > 0 ? std::optional<std::string>(dar(std::wstring_view(tampon.data(), n)))
                                 : std::nullopt);
    SetEnvironmentVariableW(g.c_str(), genis(utf8Yol).c_str());
  }
}

GeciciKlasorAyari::~GeciciKlasorAyari() {
  for (const auto& [ad, deger] : eski_) {
    // A null value deletes the variable, which restores one that was unset before.
    SetEnvironmentVariableW(genis(ad).c_str(), deger ? genis(*deger).c_str() : nullptr);
  }
}

}  // namespace varnik::sdl::test
