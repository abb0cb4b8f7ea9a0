/*
 * Gathers the fault switches into a table of texts and interprets them on request. The environment
 * is read once into a table that then stays unchanged; simdiki copies it and lays the override
 * file's pairs on top, so each Ayarlar is a snapshot that later edits of the file do not touch.
 * The query methods parse the stored text at each call, and a number that does not parse counts as
 * not set.
 */
#include "sim/sdlsync/ayar.hpp"

#include <array>
#include <charconv>
#include <cstdio>

#include "sim/sdlsync/ortam.hpp"

namespace varnik::sim {
namespace {

using Tablo = std::map<std::string, std::string, std::less<>>;

constexpr std::array kAnahtarlar = {
    anahtar::kAyarDosyasi, anahtar::kAjanOlusturHata, anahtar::kAjanBaslatHata,
    anahtar::kGorevHata,   anahtar::kBaglanHata,      anahtar::kPaketHata,
    anahtar::kVeriHata,    anahtar::kAlanHata,        anahtar::kPushHata,
    anahtar::kKaydetHata,  anahtar::kGeriCagirma,     anahtar::kKayit,
    anahtar::kZamanAsimiMs,
};

const Tablo& ortamAyarlari() {
  // A static inside the function is built on first use, so the table is ready even when another
  // global's initialiser asks for it first. Names missing from the environment get no entry.
  static const Tablo tablo = [] {
    Tablo t;
    for (std::string_view a : kAnahtarlar) {
      if (auto deger = ortamDegiskeni(std::string(a).c_str())) t.emplace(a, std::move(*deger));
    }
    return t;
  }();
  return tablo;
}

// Read when the library is loaded, as the switches promise, not at the first call.
[[maybe_unused]] const bool kOrtamOkundu = (ortamAyarlari(), true);

std::optional<std::string> dosyaOku(const std::string& yol) {
  // Binary mode keeps the bytes as they are on Windows too; ayarMetniniCoz deals with the CR.
  std::FILE* f = std::fopen(yol.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string icerik;
  std::array<char, 4096> tampon;
  std::size_t n;
  while ((n = std::fread(tampon.data(), 1, tampon.size(), f)) > 0) icerik.append(tampon.data(), n);
  std::fclose(f);
  return icerik;
}

// Decimal, optionally negative (a negative number stands for its 32-bit pattern).
std::optional<std::uint32_t> sayiCoz(std::string_view s) {
  // Parsed in 64 bits so that both signed and unsigned 32-bit values fit: "-1" gives 4294967295
  // and "4294967295" the same, while "4294967296" is refused. So are "+5", " 5" and "12a", since
  // from_chars takes neither a plus sign nor leading space and the whole text must be used.
  std::int64_t deger = 0;
  const char* son = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), son, deger);
  if (s.empty() || ec != std::errc() || p != son) return std::nullopt;
  if (deger < INT32_MIN || deger > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(deger);
}

// Unlike sayiCoz, keeps to the signed range: from_chars itself reports "2147483648" as out of
// range.
std::optional<std::int32_t> isaretliSayiCoz(std::string_view s) {
  std::int32_t deger = 0;
  const char* son = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), son, deger);
  if (s.empty() || ec != std::errc() || p != son) return std::nullopt;
  return deger;
}

}  // namespace

// Splits at the first '=' of a line, so "A=1\r\n#x\nB=c=d" gives A the value "1" and B the value
// "c=d". Spaces are kept in both key and value.
Tablo ayarMetniniCoz(std::string_view metin) {
  Tablo t;
  while (!metin.empty()) {
    std::size_t son = metin.find('\n');
    std::string_view satir = metin.substr(0, son);
    // The last line may lack its newline; the rest then becomes empty, which ends the loop.
    metin = son == std::string_view::npos ? std::string_view() : metin.substr(son + 1);
    if (!satir.empty() && satir.back() == '\r') satir.remove_suffix(1);
    if (satir.empty() || satir.front() == '#') continue;
    std::size_t esit = satir.find('=');
    // A line without '=' or with an empty key is passed over without an error.
    if (esit == std::string_view::npos || esit == 0) continue;
    // When a key occurs twice, the later line wins.
    t.insert_or_assign(std::string(satir.substr(0, esit)), std::string(satir.substr(esit + 1)));
  }
  return t;
}

Ayarlar Ayarlar::simdiki() {
  Ayarlar a;
  a.degerler_ = ortamAyarlari();
  auto dosya = a.degerler_.find(anahtar::kAyarDosyasi);
  if (dosya != a.degerler_.end() && !dosya->second.empty()) {
    // An unreadable file leaves the environment's values in force. The path comes from the
    // environment alone: a file that sets this key does not lead to a second file.
    if (auto metin = dosyaOku(dosya->second)) {
      // An empty value replaces the environment's as well, so a line "SDLSYNC_SIM_KAYIT=" turns
      // the call log off.
      for (auto& [k, v] : ayarMetniniCoz(*metin)) a.degerler_.insert_or_assign(k, std::move(v));
    }
  }
  return a;
}

Ayarlar Ayarlar::bunlardan(Tablo degerler) {
  Ayarlar a;
  a.degerler_ = std::move(degerler);
  return a;
}

std::optional<std::string> Ayarlar::metin(std::string_view anahtar) const {
  auto it = degerler_.find(anahtar);
  if (it == degerler_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint32_t> Ayarlar::sayi(std::string_view anahtar) const {
  auto it = degerler_.find(anahtar);
  if (it == degerler_.end()) return std::nullopt;
  return sayiCoz(it->second);
}

// "12:abc" gives item 12 with the text "abc"; "12" and "12:" give item 12 without a text. Only the
// first colon separates, so "5:a:b" has the text "a:b". If the number does not parse, the whole
// switch is off.
std::optional<AlanHatasi> Ayarlar::alanHatasi() const {
  auto deger = metin(anahtar::kAlanHata);
  if (!deger) return std::nullopt;
  std::string_view s = *deger;
  std::size_t iki = s.find(':');
  auto no = isaretliSayiCoz(s.substr(0, iki));
  if (!no) return std::nullopt;
  AlanHatasi h{*no, std::nullopt};
  if (iki != std::string_view::npos && iki + 1 < s.size()) h.metin = std::string(s.substr(iki + 1));
  return h;
}

GeriCagirmaModu Ayarlar::geriCagirma() const {
  auto deger = metin(anahtar::kGeriCagirma);
  if (!deger) return {};
  std::string_view s = *deger;
  // Matches a prefix followed by a number: "gec:250" gives mode Gec with 250. When the number is
  // missing or malformed, nothing matches and the mode ends up Normal.
  auto sayili = [&](std::string_view onek, GeriCagirmaModu::Tur tur) -> std::optional<GeriCagirmaModu> {
    if (!s.starts_with(onek)) return std::nullopt;
    auto n = sayiCoz(s.substr(onek.size()));
    if (!n) return std::nullopt;
    return GeriCagirmaModu{tur, *n};
  };
  if (s == "erken") return {GeriCagirmaModu::Erken};
  if (s == "iki") return {GeriCagirmaModu::Iki};
  if (s == "bos") return {GeriCagirmaModu::Bos};
  if (s == "hic") return {GeriCagirmaModu::Hic};
  if (auto m = sayili("gec:", GeriCagirmaModu::Gec)) return *m;
  if (auto m = sayili("durum:", GeriCagirmaModu::Durum)) return *m;
  return {};
}

std::optional<std::string> Ayarlar::cagriKaydi() const {
  auto yol = metin(anahtar::kKayit);
  // An empty path counts as no log, unlike in metin, where an empty value is still a value.
  if (!yol || yol->empty()) return std::nullopt;
  return yol;
}

std::chrono::milliseconds Ayarlar::dosyaTutma() const {
  return std::chrono::milliseconds(sayi(anahtar::kDosyaTutMs).value_or(0));
}

std::chrono::milliseconds Ayarlar::zamanAsimi() const {
  auto ms = sayi(anahtar::kZamanAsimiMs);
  // Zero does not mean waiting without limit: like a missing or malformed value it gives the
  // default of 120 seconds.
  if (!ms || *ms == 0) return std::chrono::seconds(120);
  return std::chrono::milliseconds(*ms);
}

}  // namespace varnik::sim
