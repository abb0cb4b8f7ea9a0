// The text bridge on Linux. The role of the Windows ANSI code page is played by the
// codeset of the locale that the environment names; iconv converts, under the same
// rules as the Windows calls: unconvertible characters become "?", bad bytes U+FFFD.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <optional>
#include <string>

#include "internal/ortak/metin.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/sdl/kod_sayfasi.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl::detay {
namespace {

// Read once, from the environment, without touching the process's global locale.
const std::string& kodSeti() {
  static const std::string kod = [] {
    locale_t yerel = newlocale(LC_ALL_MASK, "", locale_t{});
    if (!yerel) yerel = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (!yerel) return std::string("ANSI_X3.4-1968");
    std::string s = nl_langinfo_l(CODESET, yerel);
    freelocale(yerel);
    return s;
  }();
  return kod;
}

class Donusturucu {
 public:
  Donusturucu(const char* hedef, const char* kaynak) : cd_(iconv_open(hedef, kaynak)) {}
  ~Donusturucu() {
    if (acik()) iconv_close(cd_);
  }
  Donusturucu(const Donusturucu&) = delete;
  Donusturucu& operator=(const Donusturucu&) = delete;

  bool acik() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Back to the initial shift state, whatever an earlier conversion left behind.
  void sifirla() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts all of `girdi`. Where iconv stops at a character it cannot take, `yerine`
  // (already in the target encoding) goes to the output and `atla(kalan)` input bytes
  // are skipped. Fails only with iconv's own errno for anything else.
  template <class Atla>
  Sonuclu<std::string> cevir(std::string_view girdi, std::string_view yerine, Atla atla) {
    std::string cikti(girdi.size() + 16, '\0');
    std::size_t yazilan = 0;
    char* giris = const_cast<char*>(girdi.data());
    std::size_t girisKalan = girdi.size();
    bool bitti = false;
    while (true) {
      char* cikis = cikti.data() + yazilan;
      std::size_t cikisKalan = cikti.size() - yazilan;
      // After the input, one call with no input flushes any shift state.
      const std::size_t r = bitti ? iconv(cd_, nullptr, nullptr, &cikis, &cikisKalan)
                                  : iconv(cd_, &giris, &girisKalan, &cikis, &cikisKalan);
      const int e = errno;
      yazilan = cikti.size() - cikisKalan;
      if (r != static_cast<std::size_t>(-1)) {
        if (bitti) break;
        bitti = true;
        continue;
      }
      if (e == E2BIG) {
        cikti.resize(cikti.size() * 2);
      } else if (e == EILSEQ || e == EINVAL) {
        if (cikti.size() - yazilan < yerine.size()) cikti.resize(cikti.size() * 2 + yerine.size());
        cikti.replace(yazilan, yerine.size(), yerine);
        yazilan += yerine.size();
        const std::size_t n = atla(std::string_view(giris, girisKalan));
        giris += n;
        girisKalan -= n;
      } else {
        return hataDon(sistemHatasi({}, static_cast<std::uint32_t>(e)));
      }
    }
    cikti.resize(yazilan);
    return cikti;
  }

 private:
  iconv_t cd_;
};

// What the Windows side hands to the system: every bad byte U+FFFD, and (as a lone
// UTF-16 surrogate has no place in any codeset) a lone surrogate U+FFFD as well.
std::string temizUtf8(std::string_view s) {
  std::string temiz;
  temiz.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t kod;
    const std::size_t n = utf8KarakterOku(s, i, kod);
    if (kod == 0xFFFD || (kod >= 0xD800 && kod <= 0xDFFF)) {
      temiz += "\xEF\xBF\xBD";
    } else {
      temiz.append(s.substr(i, n));
    }
    i += n;
  }
  return temiz;
}

// One converter per direction and thread, opened at its first use and kept: opening one
// costs far more than converting a product's field with it, and a pack converts a dozen
// fields per product. One that failed to open is tried again on the next call, so the
// error carries the errno of that attempt.
Donusturucu* donusturucu(std::optional<Donusturucu>& yer, const char* hedef, const char* kaynak) {
  if (!yer || !yer->acik()) yer.emplace(hedef, kaynak);
  if (!yer->acik()) return nullptr;
  yer->sifirla();
  return &*yer;
}

// With a UTF-8 codeset a conversion changes nothing in well-formed text, so iconv is
// left out; the replacements of ill-formed input stay the same.
bool utf8KodSeti() {
  static const bool utf8 = kodSeti() == "UTF-8";
  return utf8;
}

}  // namespace

bool asciiAynen() {
  static const bool aynen = [] {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
    auto ayniKalir = [&](const char* hedef, const char* kaynak) {
      Donusturucu d(hedef, kaynak);
      if (!d.acik()) return false;
      auto sonuc = d.cevir(ascii, "", [](std::string_view) { return std::size_t{1}; });
      return sonuc && *sonuc == ascii;
    };
    return ayniKalir(kodSeti().c_str(), "UTF-8") && ayniKalir("UTF-8", kodSeti().c_str());
  }();
  return aynen;
}

Sonuclu<std::string> ansiyeCevir(std::string_view s) {
  std::string girdi = temizUtf8(s);
  girdi.push_back('\0');
  if (utf8KodSeti()) return girdi;
  thread_local std::optional<Donusturucu> yer;
  Donusturucu* d = donusturucu(yer, kodSeti().c_str(), "UTF-8");
  if (d == nullptr) return hataDon(sistemHatasi("ANSI dönüşümü başarısız", errno));
  // The skipped input is one whole (now well-formed) character.
  auto sonuc = d->cevir(girdi, "?", [](std::string_view kalan) {
    char32_t kod;
    return utf8KarakterOku(kalan, 0, kod);
  });
  if (!sonuc) return hataDon(Hata::sistemSar("ANSI dönüşümü başarısız", std::move(sonuc.error())));
  return sonuc;
}

Sonuclu<std::string> ansidenCevir(std::string_view b) {
  if (utf8KodSeti() && gecerliUtf8(b)) return std::string(b);
  thread_local std::optional<Donusturucu> yer;
  Donusturucu* d = donusturucu(yer, "UTF-8", kodSeti().c_str());
  if (d == nullptr) return hataDon(sistemHatasi("ANSI okunamadı", errno));
  auto sonuc = d->cevir(b, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
  if (!sonuc) return hataDon(Hata::sistemSar("ANSI okunamadı", std::move(sonuc.error())));
  return sonuc;
}

}  // namespace varnik::sdl::detay

namespace varnik::sdl {

std::string kodSayfasiAdi() { return detay::kodSeti(); }

}  // namespace varnik::sdl
