// The text bridge on Windows: the active ANSI code page (0) through kernel32, each
// conversion a sizing call and a converting call into a buffer of exactly that size.
#include <windows.h>

#include <climits>
#include <string>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/kod_sayfasi.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl::detay {
namespace {

constexpr UINT kEtkinAnsiKodSayfasi = 0;

// The result and the last-error number read right after the call (0 just before).
struct Sonuc {
  // 0 when the call failed; otherwise bytes or UTF-16 units, depending on the direction.
  int n;
  DWORD sonHata;
};

Sonuc genistenCokBayta(const std::u16string& w, char* cikti, int boyut) {
  // A successful call need not reset the number, so an older error could otherwise be taken for
  // this one's.
  SetLastError(0);
  const int n = WideCharToMultiByte(kEtkinAnsiKodSayfasi, 0, reinterpret_cast<LPCWCH>(w.data()),
                                    static_cast<int>(w.size()), cikti, boyut, nullptr, nullptr);
  // Read at once, before another system call can overwrite it.
  const DWORD e = GetLastError();
  return {n, e};
}

// With flags 0, invalid bytes are replaced instead of failing the call.
Sonuc cokBayttanGenise(std::string_view b, char16_t* cikti, int boyut) {
  SetLastError(0);
  const int n = MultiByteToWideChar(kEtkinAnsiKodSayfasi, 0, b.data(), static_cast<int>(b.size()),
                                    reinterpret_cast<LPWSTR>(cikti), boyut);
  const DWORD e = GetLastError();
  return {n, e};
}

}  // namespace

bool asciiAynen() {
  static const bool aynen = [] {
    std::string ascii;
    std::u16string genis;
    // Starts at 1, as NUL is not part of the check, giving 127 characters.
    for (int c = 1; c < 0x80; ++c) {
      ascii.push_back(static_cast<char>(c));
      genis.push_back(static_cast<char16_t>(c));
    }
    std::string bayt(ascii.size(), '\0');
    std::u16string geri(genis.size(), u'\0');
    const int n = static_cast<int>(ascii.size());
    // Both directions must yield exactly 127 units and the same content. A page that needs more
    // room fails the first call with 0, and the second is then not made.
    return genistenCokBayta(genis, bayt.data(), n).n == n && bayt == ascii &&
           cokBayttanGenise(ascii, geri.data(), n).n == n && geri == genis;
  }();
  return aynen;
}

Sonuclu<std::string> ansiyeCevir(std::string_view s) {
  std::u16string w = utf8ToUtf16(s);
  // The length is passed explicitly, so the NUL is converted like any character. It also keeps the
  // input non-empty: for "" one unit is converted, and a result of 0 can only mean failure.
  w.push_back(u'\0');
  // The system call takes the length as an int; a larger size would be cut by the cast.
  if (w.size() > INT_MAX) return hataDon(sistemHatasi("ANSI dönüşümü başarısız", ERROR_ARITHMETIC_OVERFLOW));

  // A null buffer of size 0 only asks for the size: "abc" with its NUL gives 4 where ASCII takes
  // one byte each.
  const Sonuc olcu = genistenCokBayta(w, nullptr, 0);
  if (olcu.n == 0) return hataDon(sistemHatasi("ANSI dönüşümü başarısız", olcu.sonHata));
  std::string bayt(static_cast<std::size_t>(olcu.n), '\0');
  const Sonuc cevrim = genistenCokBayta(w, bayt.data(), olcu.n);
  if (cevrim.n == 0) return hataDon(sistemHatasi("ANSI dönüşümü başarısız", cevrim.sonHata));
  return bayt;
}

Sonuclu<std::string> ansidenCevir(std::string_view b) {
  if (b.size() > INT_MAX) return hataDon(sistemHatasi("ANSI okunamadı", ERROR_ARITHMETIC_OVERFLOW));

  const Sonuc olcu = cokBayttanGenise(b, nullptr, 0);
  // Relies on b being non-empty, since a length of 0 makes the call fail.
  if (olcu.n == 0) return hataDon(sistemHatasi("ANSI okunamadı", olcu.sonHata));
  std::u16string w(static_cast<std::size_t>(olcu.n), u'\0');
  const Sonuc cevrim = cokBayttanGenise(b, w.data(), olcu.n);
  if (cevrim.n == 0) return hataDon(sistemHatasi("ANSI okunamadı", cevrim.sonHata));
  return utf16ToUtf8(w);
}

}  // namespace varnik::sdl::detay

namespace varnik::sdl {

// The page's number as decimal text, such as "1254".
std::string kodSayfasiAdi() { return std::to_string(GetACP()); }

}  // namespace varnik::sdl
