#pragma once
// What every platform file needs of the system, in one place: a failed system call as an
// error value with the system's own text, UTF-8 <-> UTF-16 for the wide Windows calls, and
// the running executable's path. sistem_posix.cpp and sistem_windows.cpp are the two
// halves; sistem.cpp holds the coding, which is the same everywhere.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

// The system's message text for an error number (errno, Windows last-error value), 0
// included. On Windows: the message table in US English (1033), else in the default
// language, at most 300 UTF-16 units, trailing CR and LF removed, "winapi error #<n>" when
// the system has none. Elsewhere: strerror's text, "Unknown error <n>" when it has none.
std::string sistemMesaji(std::uint32_t kod);

// A failed system call: "<islem>: <system text>", carrying the number itself and, as its
// cause, the bare system error that carries it too. With no islem only the system text.
Hata sistemHatasi(std::string_view islem, std::uint32_t kod);

// The same for a system error that comes with its own text.
Hata sistemHatasi(std::string_view islem, std::uint32_t kod, std::string metin);

// An error code of a library (Asio's, the standard one). A system error number (the
// "system" category: errno, a Windows or Winsock number) gets the system's text like any
// other; a code of the library's own kind (a name that does not resolve) keeps the
// library's text, since the system has none for it.
template <class Kod>
  requires requires(const Kod& k) {
    { k.value() } -> std::convertible_to<int>;
    { k.message() } -> std::convertible_to<std::string>;
    { k.category().name() } -> std::convertible_to<std::string_view>;
  }
Hata sistemHatasi(std::string_view islem, const Kod& kod) {
  const auto sayi = static_cast<std::uint32_t>(kod.value());
  if (std::string_view(kod.category().name()) == "system") return sistemHatasi(islem, sayi);
  return sistemHatasi(islem, sayi, kod.message());
}

// A failed call that names its reason only through the thread's last-error number (an
// export of a library): as sistemHatasi, except that 0 names no reason, and the error
// reads "<islem>: bilinmeyen hata" without a number.
Hata sonHataHatasi(std::string_view islem, std::uint32_t kod);

// The calling thread's last system error number: GetLastError() on Windows, errno elsewhere.
std::uint32_t sonSistemHatasi() noexcept;

// Our own coding, the same on every platform; it never fails: what cannot be coded
// becomes U+FFFD, except that a three-byte form of a lone surrogate travels on as that one
// UTF-16 unit.
std::u16string utf8ToUtf16(std::string_view s);

// Pairs give one character, an unpaired surrogate U+FFFD, a 0 unit U+0000.
std::string utf16ToUtf8(std::u16string_view s);

#ifdef _WIN32
// The same for the wide texts of the Windows calls.
std::wstring genis(std::string_view utf8);
std::string dar(std::wstring_view utf16);
#endif

// The full path of the running executable, as the system names it; the system's error
// when it cannot be found.
Sonuclu<std::filesystem::path> calisanDosyaYolu();

// Makes an empty file at `yol` unless one is there (an existing file is left as it is);
// the error is "create <path>: <system text>".
Durum dosyaYoksaOlustur(const std::filesystem::path& yol);

// A path named by an environment variable, read in the system's own form (UTF-16 on
// Windows, so a folder with Turkish letters arrives whole); nothing when unset or empty.
std::optional<std::filesystem::path> ortamYolu(const char* ad);

}  // namespace varnik
