#pragma once
// The single-byte character sets that Windows programs send text in without being asked,
// converted to UTF-8 by the platform's own converter (karakter_kumesi_posix.cpp: iconv;
// karakter_kumesi_windows.cpp: MultiByteToWideChar).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

enum class KarakterKumesi { Windows1254, Iso8859_9, Windows1252, Iso8859_1 };

// The set a charset parameter names ("windows-1254", "ISO-8859-9", ...; letter case
// ignored); none for UTF-8 or any other name.
std::optional<KarakterKumesi> karakterKumesiBul(std::string_view ad) noexcept;

// "windows-1254", "iso-8859-9", "windows-1252", "iso-8859-1".
std::string_view karakterKumesiAdi(KarakterKumesi kume) noexcept;

// `bayt` in `kume` as UTF-8. Every byte stands for a character: one that the set leaves
// undefined becomes the C1 control of the same number, as Windows' own tables have it.
// The conversion stops as soon as the text has grown past `sinir` bytes, so a result
// longer than `sinir` says only that the whole would not fit. Fails only when the
// platform has no converter for the set, with the system's text.
Sonuclu<std::string> utf8eCevir(std::string_view bayt, KarakterKumesi kume, std::size_t sinir);

}  // namespace varnik
