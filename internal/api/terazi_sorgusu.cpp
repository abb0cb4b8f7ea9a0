/*
 * Reads a scale's address and a list's limit from request text, giving either the checked value or
 * the error to answer with.
 */
#include "internal/api/terazi_sorgusu.hpp"

#include <charconv>
#include <string>

#include "internal/api/mesajlar.hpp"
#include "internal/http/sorgu.hpp"

namespace varnik::api {

Sonuclu<istek::TeraziAdresi> teraziMetni(std::string_view metin) {
  const auto iki = metin.rfind(':');
  if (iki == std::string_view::npos) return hataDon(kGecersizTeraziSuzgeci);
  const auto port = istek::portMetin(metin.substr(iki + 1));
  if (!port) return hataDon(port.error());
  return istek::adres(metin.substr(0, iki), *port);
}

Sonuclu<std::size_t> listeSiniri(std::string_view sorgu) {
  constexpr std::size_t kVarsayilan = 50, kEnCok = 500;
  // "limit=" names no number: refused like any other that is not one.
  const auto parametre = http::sorguParametresi(sorgu, "limit");
  if (!parametre) return kVarsayilan;
  const std::string& l = *parametre;
  std::size_t n = 0;
  const auto [son, hata] = std::from_chars(l.data(), l.data() + l.size(), n);
  // from_chars stops at the first character that is no digit, so "50x" fails the end check; "-1",
  // empty text and overflow set an error, and 0 and 501 fail the range.
  if (hata != std::errc() || son != l.data() + l.size() || n < 1 || n > kEnCok) return hataDon(kGecersizSinir);
  return n;
}

}  // namespace varnik::api
