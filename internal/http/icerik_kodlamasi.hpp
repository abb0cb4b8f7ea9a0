#pragma once
// Bodies sent compressed (Content-Encoding gzip or deflate), opened with Beast's inflate
// stream under a limit that holds while they are opened: a small body that would open to
// gigabytes stops at the limit and never takes more memory than it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::http {

enum class IcerikKodlamasi { Gzip, Deflate };

// The codings of a Content-Encoding value in the order they were applied; "identity" and
// empty items are left out. None when an item is not one we open, with its name in
// `bilinmeyen` (trimmed, as sent).
std::optional<std::vector<IcerikKodlamasi>> kodlamalariCoz(std::string_view deger, std::string& bilinmeyen);

// "gzip", "deflate".
std::string_view kodlamaAdi(IcerikKodlamasi kodlama) noexcept;

struct Acilmis {
  enum class Durum {
    Tamam,
    SinirAsildi,  // the opened body would be longer than the limit
    Bozuk,        // not this coding, damaged, or cut short
  };
  Durum durum = Durum::Tamam;
  std::string metin;       // the opened body when Tamam
  std::size_t konum = 0;   // Bozuk: the byte of the compressed body where it showed
  bool eksik = false;      // Bozuk: the data ended before the stream did
};

// gzip: one or more members, each with its CRC-32 and length checked. deflate: the zlib
// format (RFC 1950) with its Adler-32 checked, or a bare deflate stream, which some
// clients send under this name.
Acilmis ac(std::string_view veri, IcerikKodlamasi kodlama, std::size_t sinir);

}  // namespace varnik::http
