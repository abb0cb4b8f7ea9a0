#pragma once
// Outside input inside our own texts: an error message names the value it is about, but
// a client chooses that value's length, so a message quotes only its beginning and a
// record keeps only a bounded part of any message.

#include <cstddef>
#include <string>
#include <string_view>

namespace varnik {

// The most characters of outside input an error text quotes.
inline constexpr std::size_t kAlintiSiniri = 64;

// `dis` itself when it has at most `enCok` characters; otherwise its first `enCok`
// characters followed by "…". A character is a UTF-8 sequence, or a single byte that does
// not begin one; no sequence is cut in two.
std::string alinti(std::string_view dis, std::size_t enCok = kAlintiSiniri);

// `metin` itself when it has at most `enCokBayt` bytes; otherwise as many whole characters
// as fit beside "…" (three bytes) and then "…", at most `enCokBayt` bytes in all.
std::string baytlaKisalt(std::string_view metin, std::size_t enCokBayt);

}  // namespace varnik
