#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/ortak/makine_adi.hpp"

namespace varnik {
namespace {

std::string utf8(const std::wstring& metin) {
  if (metin.empty()) return {};
  const int boy = WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0,
                                      nullptr, nullptr);
  if (boy <= 0) return {};
  std::string sonuc(static_cast<std::size_t>(boy), '\0');
  WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(), boy, nullptr,
                      nullptr);
  return sonuc;
}

// One name of the computer; empty when the system has none of this kind.
std::wstring ad(COMPUTER_NAME_FORMAT tur) {
  DWORD boy = 0;
  // Asked with no buffer, the call reports the size it needs, terminating NUL included.
  if (GetComputerNameExW(tur, nullptr, &boy) || GetLastError() != ERROR_MORE_DATA || boy == 0) return {};
  std::wstring sonuc(boy, L'\0');
  if (!GetComputerNameExW(tur, sonuc.data(), &boy)) return {};
  sonuc.resize(boy);  // on success boy counts the characters without the NUL
  return sonuc;
}

}  // namespace

std::vector<std::string> makineAdlari() {
  std::vector<std::string> adlar;
  for (const auto tur : {ComputerNameDnsHostname, ComputerNameDnsFullyQualified, ComputerNameNetBIOS}) {
    std::string a = utf8(ad(tur));
    if (!a.empty() && std::find(adlar.begin(), adlar.end(), a) == adlar.end()) adlar.push_back(std::move(a));
  }
  return adlar;
}

}  // namespace varnik
