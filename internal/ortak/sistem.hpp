#pragma once
// Our own UTF-8 <-> UTF-16 coding for the Windows calls (wide paths, code-page
// conversion, system messages). It never fails: what cannot be coded becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace varnik::sdl {

// Reads one character of s at i and returns how many bytes it took (at least 1 while
// i < s.size()). A byte that does not begin a well-formed sequence gives U+FFFD and
// length 1; a three-byte sequence for a lone surrogate (ED A0..BF 80..BF) gives that
// surrogate, so that it can travel on as one UTF-16 unit.
std::size_t utf8KarakterOku(std::string_view s, std::size_t i, char32_t& kod) noexcept;

std::u16string utf8ToUtf16(std::string_view s);

// Pairs give one character, an unpaired surrogate U+FFFD, a 0 unit U+0000.
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace varnik::sdl
