#pragma once
// Small text rules shared by the API and the scale link.

#include <string>
#include <string_view>

namespace varnik {

// Removes leading and trailing Unicode white space (space, tab, CR, LF, VT, FF, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view kirp(std::string_view s) noexcept;

// Empty after trimming.
inline bool bosMu(std::string_view s) noexcept { return kirp(s).empty(); }

// Whether s is well-formed UTF-8 (no surrogates, no overlong forms, nothing above U+10FFFF).
bool gecerliUtf8(std::string_view s) noexcept;

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or an out-of-range value).
void utf8Ekle(std::string& hedef, char32_t kod);

}  // namespace varnik
