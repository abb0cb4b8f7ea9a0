// The platform-neutral rules of the text bridge; the conversions themselves are the
// platform's (kod_sayfasi.hpp).
#include "internal/sdl/text.hpp"

#include "internal/sdl/dosya.hpp"
#include "internal/sdl/kod_sayfasi.hpp"

namespace varnik::sdl {
namespace {

// The most readANSI takes from a library address, NUL or not.
constexpr std::size_t kOkumaSiniri = 4096;

}  // namespace

Sonuclu<std::string> utf8ToACP(std::string_view s) {
  // The library could not see past a NUL, so a text holding one is refused whole.
  if (s.find('\0') != std::string_view::npos) return hataDon("invalid argument");
  return detail::ansiyeCevir(s);
}

Sonuclu<AnsiCString> ansiCString(std::string_view s) {
  auto bayt = utf8ToACP(s);
  if (!bayt) return std::unexpected(std::move(bayt.error()));
  return AnsiCString(*bayt);
}

Sonuclu<std::string> acpBytesToString(std::string_view b) {
  if (b.empty()) return std::string();
  return detail::ansidenCevir(b);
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
  if (!icerik) return std::unexpected(std::move(icerik.error()));
  auto metin = acpBytesToString(*icerik);
  if (!metin) return std::unexpected(std::move(metin.error()));
  std::string yeni = "\xEF\xBB\xBF\r\n";
  yeni += *metin;
  return dosyaYaz(yol, yeni);
}

}  // namespace varnik::sdl
