// The platform-neutral rules of the text bridge; the conversions themselves are the
// platform's (kod_sayfasi.hpp).
#include "internal/sdl/text.hpp"

#include <cstring>
#include <span>

#include "internal/sdl/dosya.hpp"
#include "internal/sdl/kod_sayfasi.hpp"

namespace varnik::sdl {
namespace {

// The most readANSI takes from a library address, NUL or not.
constexpr std::size_t kOkumaSiniri = 4096;
// Bytes of a saved pack read and converted at a time.
constexpr std::size_t kCevirmeParcasi = 1024 * 1024;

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

Sonuclu<std::string> paketMetni(std::string_view s) {
  if (nulsuzAscii(s) && detay::asciiAynen()) return std::string(s);
  auto bayt = utf8ToACP(s);
  if (!bayt) return hataDon(bayt.error());
  bayt->pop_back();  // the NUL the library is given after it
  return acpBytesToString(*bayt);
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
  // The saved file moves aside and is read from there while the UTF-8 form is written
  // under its own name; the moved one goes when it is closed.
  const std::string eski = yol + ".ansi";
  if (auto e = dosyaYerineKoy(yol, eski); !e) return e;
  auto kaynak = AcikDosya::okuyupSilmeye(eski);
  if (!kaynak) {
    // Back under its name, where the caller's clean-up finds it.
    static_cast<void>(dosyaYerineKoy(eski, yol));
    return hataDon(std::move(kaynak.error()));
  }
  auto hedef = AcikDosya::yazmaya(yol);
  if (!hedef) return hataDon(std::move(hedef.error()));
  if (auto e = hedef->yaz("\xEF\xBB\xBF\r\n"); !e) return e;

  // A pack of a million products runs to a hundred MB or more, so it is converted a
  // piece at a time. Each piece ends after a line feed, a byte that no ANSI code page
  // uses inside a character, so no character is split; a line longer than the buffer
  // makes it grow to that line.
  std::string tampon(kCevirmeParcasi, '\0');
  std::size_t dolu = 0;
  for (;;) {
    if (dolu == tampon.size()) tampon.resize(tampon.size() * 2);
    auto n = kaynak->oku(std::span<char>(tampon).subspan(dolu));
    if (!n) return hataDon(std::move(n.error()));
    dolu += *n;
    const bool bitti = *n == 0;
    const std::size_t lf = std::string_view(tampon.data(), dolu).rfind('\n');
    const std::size_t kesim = bitti ? dolu : (lf == std::string_view::npos ? 0 : lf + 1);
    if (kesim > 0) {
      auto metin = acpBytesToString(std::string_view(tampon.data(), kesim));
      if (!metin) return hataDon(std::move(metin.error()));
      if (auto e = hedef->yaz(*metin); !e) return e;
      std::memmove(tampon.data(), tampon.data() + kesim, dolu - kesim);
      dolu -= kesim;
    }
    if (bitti) break;
  }
  return hedef->kapat();
}

}  // namespace varnik::sdl
