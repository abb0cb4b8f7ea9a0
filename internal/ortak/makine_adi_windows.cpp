#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/ortak/makine_adi.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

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
    std::string a = dar(ad(tur));
    if (!a.empty() && std::find(adlar.begin(), adlar.end(), a) == adlar.end()) adlar.push_back(std::move(a));
  }
  return adlar;
}

}  // namespace varnik
