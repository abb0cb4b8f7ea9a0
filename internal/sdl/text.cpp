// The platform-neutral rules of the text bridge; the conversions themselves are the
// platform's (kod_sayfasi.hpp).
#include "internal/sdl/text.hpp"

#include "internal/sdl/dosya.hpp"
#include "internal/sdl/kod_sayfasi.hpp"

namespace varnik::sdl {
namespace {

// The most readANSI takes from a library address, NUL or not.
constexpr std::size_t kOkumaSiniri = 4096;

// Most product fields are ASCII only, and where the code page keeps ASCII as it is
// (asciiAynen) such a text needs no conversion at all.
bool asciiMi(std::string_view s) noexcept {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// ASCII without a NUL: what goes to the library as it is.
bool nulsuzAscii(std::string_view s) noexcept { return asciiMi(s) && s.find('\0') == std::string_view::npos; }

}  // namespace

Sonuclu<std::string> utf8ToACP(std::string_view s) {
  if (nulsuzAscii(s) && detay::asciiAynen()) {
    std::string bayt;
    bayt.reserve(s.size() + 1);
    bayt.append(s).push_back('\0');
    return bayt;
  }
  // The library could not see past a NUL, so a text holding one is refused whole.
  if (s.find('\0') != std::string_view::npos) return hataDon("invalid argument");
  return detay::ansiyeCevir(s);
}

Sonuclu<AnsiCString> ansiCString(std::string_view s) {
  if (nulsuzAscii(s) && detay::asciiAynen()) return AnsiCString(s);
  auto bayt = utf8ToACP(s);
  if (!bayt) return hataDon(std::move(bayt.error()));
  return AnsiCString(*bayt);
}

Sonuclu<std::string> acpBytesToString(std::string_view b) {
  if (b.empty()) return std::string();
  // A NUL is a byte like any other here, and becomes itself.
  if (asciiMi(b) && detay::asciiAynen()) return std::string(b);
  return detay::ansidenCevir(b);
}

std::string readANSI(Kelime p) {
  if (p == 0) return {};
  const char* kaynak = reinterpret_cast<const char*>(p);
  std::string kopya;
  kopya.reserve(64);
  // The bound is tested before each byte is touched: the memory behind it may not exist.
  for (std::size_t i = 0; i < kOkumaSiniri && kaynak[i] != '\0'; ++i) kopya.push_back(kaynak[i]);
  auto metin = acpBytesToString(kopya);
  return metin ? std::move(*metin) : std::string();
}

Durum paketiUtf8eCevir(const std::string& yol) {
  auto icerik = dosyaOku(yol);
  if (!icerik) return hataDon(std::move(icerik.error()));
  auto metin = acpBytesToString(*icerik);
  if (!metin) return hataDon(std::move(metin.error()));
  // A pack of many products runs to tens of MB: the bytes as saved go before the file's
  // new content is put together, so at most two copies exist at once.
  std::string().swap(*icerik);
  constexpr std::string_view kBas = "\xEF\xBB\xBF\r\n";
  std::string yeni;
  yeni.reserve(kBas.size() + metin->size());
  yeni.append(kBas).append(*metin);
  return dosyaYaz(yol, yeni);
}

}  // namespace varnik::sdl
