/*
 * Writes records as tab-separated lines and reads them back under the same escaping rules. On the
 * way out a header with the record count precedes one line per record. On the way in both forms of
 * paketiGez check the header, pass the record lines to kayitCoz and hand the results to the
 * callback; paketCoz merely collects what the in-memory form delivers. The in-memory form compares
 * the count before the first callback, while the file form learns of a wrong count only during
 * reading, when records may already have been handed over.
 */
#include "sim/sdlsync/paket_bicimi.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace varnik::sim {
namespace {

constexpr std::string_view kBaslikOnu = "SDLSIM-PAKET\t1\t2\t";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Escaping leaves no raw TAB, LF or CR in a value, which is what lets the readers split on those
// bytes before decoding.
void kacisliEkle(std::string& hedef, std::string_view deger) {
  for (char c : deger) {
    switch (c) {
      case '\\': hedef += "\\\\"; break;
      case '\t': hedef += "\\t"; break;
      case '\n': hedef += "\\n"; break;
      case '\r': hedef += "\\r"; break;
      default: hedef += c;
    }
  }
}

std::optional<std::string> kacisCoz(std::string_view s) {
  std::string sonuc;
  sonuc.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      sonuc += s[i];
      continue;
    }
    // A lone backslash at the end has nothing to escape and makes the value invalid.
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': sonuc += '\\'; break;
      case 't': sonuc += '\t'; break;
      case 'n': sonuc += '\n'; break;
      case 'r': sonuc += '\r'; break;
      default: return std::nullopt;
    }
  }
  return sonuc;
}

template <class T>
std::optional<T> tamSayi(std::string_view s) {
  T deger{};
  const char* son = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), son, deger);
  // The whole text must be one number in range for T: 12x stops at x and fails, as do an empty
  // text, a leading plus sign and a value too large.
  if (s.empty() || ec != std::errc() || p != son) return std::nullopt;
  return deger;
}

std::optional<UrunKaydi> kayitCoz(std::string_view satir) {
  UrunKaydi kayit;
  // An empty line is a record without fields, not an error.
  if (satir.empty()) return kayit;
  while (true) {
    std::size_t sekme = satir.find('\t');
    std::string_view alan = satir.substr(0, sekme);
    // Only the first equals sign separates, so 7=b=c is item 7 with the value b=c.
    std::size_t esit = alan.find('=');
    if (esit == std::string_view::npos) return std::nullopt;
    auto no = tamSayi<std::int32_t>(alan.substr(0, esit));
    auto deger = kacisCoz(alan.substr(esit + 1));
    if (!no || !deger) return std::nullopt;
    kayit.push_back({*no, std::move(*deger)});
    if (sekme == std::string_view::npos) return kayit;
    satir.remove_prefix(sekme + 1);
  }
}

// Splits into lines ended by LF, dropping one CR before it; text after the last LF is
// a line too (a last line without its end).
std::vector<std::string_view> satirlar(std::string_view s) {
  std::vector<std::string_view> v;
  while (!s.empty()) {
    std::size_t lf = s.find('\n');
    std::string_view satir = s.substr(0, lf);
    if (!satir.empty() && satir.back() == '\r') satir.remove_suffix(1);
    v.push_back(satir);
    // After a final LF nothing remains, so no extra empty line is added.
    s.remove_prefix(lf == std::string_view::npos ? s.size() : lf + 1);
  }
  return v;
}

}  // namespace

std::string paketBasligi(std::size_t sayi) {
  std::string metin(kBaslikOnu);
  metin += std::to_string(sayi);
  metin += "\r\n";
  return metin;
}

void kayitSatiriEkle(std::string& hedef, const UrunKaydi& kayit) {
  for (std::size_t i = 0; i < kayit.size(); ++i) {
    if (i > 0) hedef += '\t';
    hedef += std::to_string(kayit[i].no);
    hedef += '=';
    kacisliEkle(hedef, kayit[i].deger);
  }
  hedef += "\r\n";
}

std::string paketMetni(const std::vector<UrunKaydi>& kayitlar) {
  std::string metin = paketBasligi(kayitlar.size());
  for (const UrunKaydi& kayit : kayitlar) kayitSatiriEkle(metin, kayit);
  return metin;
}

std::expected<std::uint32_t, GorevHatasi> paketiGez(std::string_view icerik,
                                                   const std::function<void(const UrunKaydi&)>& her) {
  if (icerik.starts_with(kBom)) icerik.remove_prefix(kBom.size());
  std::vector<std::string_view> v = satirlar(icerik);
  std::size_t i = 0;
  while (i < v.size() && v[i].empty()) ++i;
  if (i == v.size() || !v[i].starts_with(kBaslikOnu)) return std::unexpected(kBozukVeri);
  auto sayi = tamSayi<std::uint32_t>(v[i].substr(kBaslikOnu.size()));
  ++i;
  // An empty record is an empty line, so nothing may follow the counted records.
  if (!sayi || *sayi != v.size() - i) return std::unexpected(kBozukVeri);
  for (; i < v.size(); ++i) {
    auto kayit = kayitCoz(v[i]);
    if (!kayit) return std::unexpected(kBozukVeri);
    her(*kayit);
  }
  return *sayi;
}

std::expected<std::uint32_t, GorevHatasi> paketiGez(std::FILE* dosya,
                                                   const std::function<bool(const UrunKaydi&)>& her) {
  // The rules of the reading above, line by line: blank lines and a byte-order mark
  // before the header, then exactly the counted records.
  bool ilkSatir = true, baslikOkundu = false;
  std::uint32_t beklenen = 0, okunan = 0;
  bool durdu = false;
  const auto satirIsle = [&](std::string_view satir) -> bool {
    if (!satir.empty() && satir.back() == '\r') satir.remove_suffix(1);
    if (std::exchange(ilkSatir, false) && satir.starts_with(kBom)) satir.remove_prefix(kBom.size());
    if (!baslikOkundu) {
      if (satir.empty()) return true;
      if (!satir.starts_with(kBaslikOnu)) return false;
      auto sayi = tamSayi<std::uint32_t>(satir.substr(kBaslikOnu.size()));
      if (!sayi) return false;
      beklenen = *sayi;
      baslikOkundu = true;
      return true;
    }
    // A line beyond the count is refused, even a blank one, since it would read as an empty
    // record.
    if (okunan == beklenen) return false;
    auto kayit = kayitCoz(satir);
    if (!kayit) return false;
    ++okunan;
    // The record is counted before this, so the one at which the callback stops is part of the
    // result.
    if (!her(*kayit)) durdu = true;
    return true;
  };

  std::string tampon;
  std::array<char, 65536> parca;
  std::size_t n;
  while (!durdu && (n = std::fread(parca.data(), 1, parca.size(), dosya)) > 0) {
    tampon.append(parca.data(), n);
    std::size_t bas = 0;
    // Handles the finished lines in the buffer; a line cut by the end of a piece stays in tampon
    // and is completed by the next read.
    for (std::size_t lf; !durdu && (lf = tampon.find('\n', bas)) != std::string::npos; bas = lf + 1) {
      if (!satirIsle(std::string_view(tampon).substr(bas, lf - bas))) return std::unexpected(kBozukVeri);
    }
    tampon.erase(0, bas);
  }
  // A stop asked for by the callback is a success and skips the count check, as the rest was not
  // read.
  if (durdu) return okunan;
  if (std::ferror(dosya)) return std::unexpected(kBozukVeri);
  if (!tampon.empty() && !satirIsle(tampon)) return std::unexpected(kBozukVeri);
  // An end of file before the header or before the last counted record means the pack is cut
  // short.
  if (!baslikOkundu || okunan != beklenen) return std::unexpected(kBozukVeri);
  return okunan;
}

std::expected<std::vector<UrunKaydi>, GorevHatasi> paketCoz(std::string_view icerik) {
  std::vector<UrunKaydi> kayitlar;
  auto sayi = paketiGez(icerik, [&](const UrunKaydi& k) { kayitlar.push_back(k); });
  if (!sayi) return std::unexpected(sayi.error());
  return kayitlar;
}

}  // namespace varnik::sim
