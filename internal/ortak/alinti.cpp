/*
 * Shortens text without splitting a character, by walking it one UTF-8 character at a time up to a
 * character or byte limit.
 */
#include "internal/ortak/alinti.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik {
namespace {

constexpr std::string_view kUcNokta = "…";

}  // namespace

std::string alinti(std::string_view dis, std::size_t enCok) {
  std::size_t i = 0;
  for (std::size_t sayi = 0; i < dis.size(); ++sayi) {
    // Tested before the next character is read, so a text of exactly enCok characters ends the
    // loop and comes back whole.
    if (sayi == enCok) return std::string(dis.substr(0, i)).append(kUcNokta);
    char32_t kod = 0;
    i += utf8KarakterOku(dis, i, kod);
  }
  return std::string(dis);
}

std::string baytlaKisalt(std::string_view metin, std::size_t enCokBayt) {
  if (metin.size() <= enCokBayt) return std::string(metin);
  // Below three bytes not even the ellipsis fits, so the result is empty.
  if (enCokBayt < kUcNokta.size()) return {};
  const std::size_t yer = enCokBayt - kUcNokta.size();
  std::size_t i = 0;
  while (i < metin.size()) {
    char32_t kod = 0;
    const std::size_t n = utf8KarakterOku(metin, i, kod);
    // With a limit of 10, yer is 7: after 6 bytes a two-byte character would reach 8 and is left
    // out.
    if (i + n > yer) break;
    i += n;
  }
  return std::string(metin.substr(0, i)).append(kUcNokta);
}

}  // namespace varnik
