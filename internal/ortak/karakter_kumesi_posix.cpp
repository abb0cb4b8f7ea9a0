// The character sets through iconv, which leaves the undefined bytes undefined; they
// become the C1 control of their number here, as on Windows.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "internal/ortak/karakter_kumesi.hpp"
#include "internal/ortak/metin.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik {
namespace {

const char* iconvAdi(KarakterKumesi kume) {
  switch (kume) {
    case KarakterKumesi::Windows1254: return "WINDOWS-1254";
    case KarakterKumesi::Iso8859_9: return "ISO-8859-9";
    case KarakterKumesi::Windows1252: return "WINDOWS-1252";
    case KarakterKumesi::Iso8859_1: break;
  }
  return "ISO-8859-1";
}

// Owns one iconv descriptor and closes it on every way out of utf8eCevir; copying is barred
// because two owners would close it twice.
class Cevirici {
 public:
  explicit Cevirici(KarakterKumesi kume) : cd_(iconv_open("UTF-8", iconvAdi(kume))) {}
  ~Cevirici() {
    if (acik()) iconv_close(cd_);
  }
  Cevirici(const Cevirici&) = delete;
  Cevirici& operator=(const Cevirici&) = delete;

  // iconv_open reports failure as (iconv_t)-1, not null, and such a value must not reach
  // iconv_close.
  bool acik() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t tutamak() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

Sonuclu<std::string> utf8eCevir(std::string_view bayt, KarakterKumesi kume, std::size_t sinir) {
  Cevirici cevirici(kume);
  if (!cevirici.acik()) return hataDon(sistemHatasi(std::string("iconv_open ") + iconvAdi(kume), sonSistemHatasi()));
  // One byte gives at most three: the output grows in steps, never far beyond the limit.
  constexpr std::size_t kParca = 1024 * 1024;
  std::string cikti;
  char* giris = const_cast<char*>(bayt.data());
  std::size_t girisKalan = bayt.size();
  // The limit is tested only between rounds, so the result can pass sinir by one round's output.
  while (girisKalan > 0 && cikti.size() <= sinir) {
    const std::size_t yazilan = cikti.size();
    // Room for the worst case, three bytes for each input byte of this round: 10 bytes left add
    // 30, and if iconv fills 12 the other 18 are cut off below.
    cikti.resize(yazilan + 3 * std::min(girisKalan, kParca));
    char* cikis = cikti.data() + yazilan;
    std::size_t cikisKalan = cikti.size() - yazilan;
    std::size_t parcaKalan = std::min(girisKalan, kParca);
    const std::size_t parca = parcaKalan;
    const std::size_t r = iconv(cevirici.tutamak(), &giris, &parcaKalan, &cikis, &cikisKalan);
    // Saved at once, since later calls may change errno; it has meaning only when r is -1.
    const int e = errno;
    // iconv lowers parcaKalan by what it consumed, also when it stops early, so the difference is
    // the real progress.
    girisKalan -= parca - parcaKalan;
    cikti.resize(cikti.size() - cikisKalan);
    if (r != static_cast<std::size_t>(-1) || e == E2BIG) continue;
    if (e != EILSEQ && e != EINVAL) return hataDon(sistemHatasi("iconv", static_cast<std::uint32_t>(e)));
    // iconv stopped with giris on the byte it could not convert; that byte's number becomes the
    // code point, and stepping past it lets the next round go on.
    utf8Ekle(cikti, static_cast<unsigned char>(*giris));
    ++giris;
    --girisKalan;
  }
  return cikti;
}

}  // namespace varnik
