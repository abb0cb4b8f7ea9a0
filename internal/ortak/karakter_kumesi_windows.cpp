// The character sets through the system's code page tables.
#include <windows.h>

#include "internal/ortak/karakter_kumesi.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

UINT kodSayfasi(KarakterKumesi kume) {
  switch (kume) {
    case KarakterKumesi::Windows1254: return 1254;
    case KarakterKumesi::Iso8859_9: return 28599;
    case KarakterKumesi::Windows1252: return 1252;
    case KarakterKumesi::Iso8859_1: break;
  }
  return 28591;
}

}  // namespace

Sonuclu<std::string> utf8eCevir(std::string_view bayt, KarakterKumesi kume, std::size_t sinir) {
  // Single-byte sets: any cut between bytes is a cut between characters, so the text goes
  // through UTF-16 a piece at a time instead of whole.
  constexpr std::size_t kParca = 1024 * 1024;
  const UINT kp = kodSayfasi(kume);
  std::string cikti;
  std::u16string genis(kParca, u'\0');
  for (std::size_t bas = 0; bas < bayt.size() && cikti.size() <= sinir; bas += kParca) {
    const std::string_view parca = bayt.substr(bas, kParca);
    const int n = MultiByteToWideChar(kp, 0, parca.data(), static_cast<int>(parca.size()),
                                      reinterpret_cast<LPWSTR>(genis.data()), static_cast<int>(genis.size()));
    if (n == 0) return hataDon(sistemHatasi("MultiByteToWideChar " + std::to_string(kp), GetLastError()));
    cikti += utf16ToUtf8(std::u16string_view(genis.data(), static_cast<std::size_t>(n)));
  }
  return cikti;
}

}  // namespace varnik
