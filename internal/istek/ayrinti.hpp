#pragma once
// The pieces the "ayrinti" sentences are made of, so every sentence writes numbers,
// sizes and outside input the same way.

#include <cstdint>
#include <string>
#include <string_view>

namespace varnik::istek {

// At most this many characters of outside input appear in a sentence.
inline constexpr std::size_t kAlintiSiniri = 32;

// 1234567 as "1.234.567", the Turkish way.
std::string sayiMetni(std::uint64_t n);

// A byte count for a reader: "512 bayt", "7,7 kB", "7,7 MB" (decimal units, one decimal).
std::string boyutMetni(std::uint64_t bayt);

// Outside input in double quotes, cut after its first kAlintiSiniri characters with
// "…"; a byte that is not UTF-8 counts as one character.
std::string alinti(std::string_view metin);

// The same cut without the quotes, for a number or a name inside a fixed sentence.
std::string kirpik(std::string_view metin);

}  // namespace varnik::istek
