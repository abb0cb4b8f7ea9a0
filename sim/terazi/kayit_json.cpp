/*
 * Builds the JSON lines by appending to a string. Values pass through jsonMetni, which uses
 * diziBoyu to tell whole UTF-8 sequences from stray bytes; task codes and item numbers are
 * integers and need no escaping.
 */
#include "sim/terazi/kayit_json.hpp"

#include <array>

namespace varnik::sim {
namespace {

// char may be signed, and then a byte such as 0xC3 would be negative and fail the range tests.
unsigned char b(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
bool devam(unsigned char c, unsigned char alt = 0x80, unsigned char ust = 0xBF) { return c >= alt && c <= ust; }

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0.
std::size_t diziBoyu(std::string_view s, std::size_t i) {
  const unsigned char c = b(s, i);
  const std::size_t kalan = s.size() - i;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return kalan >= 2 && devam(b(s, i + 1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (kalan < 3) return 0;
    // Only the second byte has special limits: after E0 it starts at A0 to rule out overlong
    // forms, and after ED it stops at 9F to rule out surrogates.
    const unsigned char alt = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char ust = c == 0xED ? 0x9F : 0xBF;
    return devam(b(s, i + 1), alt, ust) && devam(b(s, i + 2)) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (kalan < 4) return 0;
    // F0 90 begins U+10000 and F4 8F ends at U+10FFFF, hence these two limits.
    const unsigned char alt = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char ust = c == 0xF4 ? 0x8F : 0xBF;
    return devam(b(s, i + 1), alt, ust) && devam(b(s, i + 2)) && devam(b(s, i + 3)) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string jsonMetni(std::string_view s) {
  static constexpr std::array<char, 16> kOnaltilik = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                      '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  std::string j = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = diziBoyu(s, i);
    if (n == 0) {
      j += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      j.append(s, i, n);
      i += n;
      continue;
    }
    const unsigned char c = b(s, i++);
    switch (c) {
      case '"': j += "\\\""; break;
      case '\\': j += "\\\\"; break;
      case '\b': j += "\\b"; break;
      case '\f': j += "\\f"; break;
      case '\n': j += "\\n"; break;
      case '\r': j += "\\r"; break;
      case '\t': j += "\\t"; break;
      default:
        if (c < 0x20) {
          j += "\\u00";
          j += kOnaltilik[c >> 4];
          j += kOnaltilik[c & 0xF];
        } else {
          j += static_cast<char>(c);
        }
    }
  }
  j += '"';
  return j;
}

std::string urunKaydiSatiri(std::uint32_t kod, const std::vector<UrunKaydi>& urunler) {
  std::string s = "{\"gorev\":" + std::to_string(kod) + ",\"urunler\":[";
  for (std::size_t u = 0; u < urunler.size(); ++u) {
    if (u > 0) s += ',';
    s += '{';
    for (std::size_t a = 0; a < urunler[u].size(); ++a) {
      if (a > 0) s += ',';
      s += '"' + std::to_string(urunler[u][a].no) + "\":";
      s += jsonMetni(urunler[u][a].deger);
    }
    s += '}';
  }
  s += "]}";
  return s;
}

std::string gorevSatiri(std::uint32_t kod) { return "{\"gorev\":" + std::to_string(kod) + "}"; }

std::string bozukGorevSatiri(std::uint32_t kod) {
  return "{\"gorev\":" + std::to_string(kod) + ",\"hata\":\"bozuk veri\"}";
}

}  // namespace varnik::sim
