#pragma once
// What the service host's Windows code needs of the system's texts: UTF-16 to UTF-8, and
// a failed call's last-error number as an error value with the system's message.

#include <windows.h>

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

std::string utf8(std::wstring_view metin);
std::wstring utf16(std::string_view metin);

// "<islem>: <system text>", carrying the number; for the value GetLastError() gives now
// unless another is named.
Hata sistemHatasi(std::string_view islem, DWORD kod = GetLastError());

}  // namespace varnik
