/*
 * Converts text between UTF-16 and UTF-8 and turns Windows error numbers into error values.
 * sistemHatasi asks mesajMetni for the number's text, which the system gives in UTF-16 and utf8
 * converts, then wraps it under the operation's name. No state is kept between calls.
 */
#include "cmd/api/sistem_windows.hpp"

#include <fmt/format.h>

namespace varnik {
namespace {

std::string mesajMetni(DWORD kod) {
  // English first, so that logs read the same on every installation; then whatever the
  // system has.
  for (DWORD dil : {DWORD{1033}, DWORD{0}}) {
    wchar_t tampon[300];
    // No insert arguments are passed, so placeholders in the text must stay unexpanded. A result
    // of 0, as for a text too long for the buffer, moves on to the next language.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, kod,
                             dil, tampon, static_cast<DWORD>(std::size(tampon)), nullptr);
    while (n > 0 && (tampon[n - 1] == L'\r' || tampon[n - 1] == L'\n' || tampon[n - 1] == L' ')) --n;
    if (n > 0) return utf8(std::wstring_view(tampon, n));
  }
  return fmt::format("winapi error #{}", kod);
}

}  // namespace

std::string utf8(std::wstring_view metin) {
  if (metin.empty()) return {};
  // The first call only measures: "Şube" is 4 units but gives n = 5 bytes.
  const int n = WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string sonuc(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(), n,
                        nullptr, nullptr);
  }
  return sonuc;
}

std::wstring utf16(std::string_view metin) {
  if (metin.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), nullptr, 0);
  std::wstring sonuc(n > 0 ? n : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, metin.data(), static_cast<int>(metin.size()), sonuc.data(), n);
  }
  return sonuc;
}

Hata sistemHatasi(std::string_view islem, DWORD kod) {
  return Hata::sar(islem, Hata::sistem(kod, mesajMetni(kod)));
}

}  // namespace varnik
