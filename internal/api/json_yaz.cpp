#include "internal/api/json_yaz.hpp"

#include <cstdint>
#include <utility>

#include "internal/ortak/metin.hpp"

namespace varnik::api {
namespace {


}  // namespace

// The comma belongs to the container outside, so virgul runs before the bracket; only then is ilk_
// set for the first value inside. An empty key writes no key, as for the top-level object or an
// array element.
JsonYazici& JsonYazici::ac(std::string_view anahtar, char ayrac) {
  virgul();
  if (!anahtar.empty()) anahtarYaz(anahtar);
  metin_.push_back(ayrac);
  ilk_ = true;
  return *this;
}

JsonYazici& JsonYazici::kapat(char ayrac) {
  metin_.push_back(ayrac);
  // The closed container is itself a value of the one around it, so a sibling that follows needs a
  // comma, even when the container was empty.
  ilk_ = false;
  return *this;
}

JsonYazici& JsonYazici::metin(std::string_view anahtar, std::string_view deger) {
  return ham(anahtar, jsonMetni(deger));
}

JsonYazici& JsonYazici::bosDegilseMetin(std::string_view anahtar, std::string_view deger) {
  if (deger.empty()) return *this;
  return metin(anahtar, deger);
}

JsonYazici& JsonYazici::mantiksal(std::string_view anahtar, bool deger) {
  return ham(anahtar, deger ? "true" : "false");
}

JsonYazici& JsonYazici::ogeMetin(std::string_view deger) {
  virgul();
  metin_ += jsonMetni(deger);
  return *this;
}

std::string JsonYazici::bitir() {
  metin_.push_back('\n');
  // With the flag set again and the text moved out, the writer can start another document without
  // a leading comma.
  ilk_ = true;
  return std::exchange(metin_, {});
}

// `deger` is appended as it stands, so it must already be valid JSON; plain text goes through
// jsonMetni first, as metin does.
JsonYazici& JsonYazici::ham(std::string_view anahtar, std::string_view deger) {
  virgul();
  anahtarYaz(anahtar);
  metin_ += deger;
  return *this;
}

// For three values in a row after ac, the flag goes true, false, false, which gives "a,b,c".
void JsonYazici::virgul() {
  if (!ilk_) metin_.push_back(',');
  ilk_ = false;
}

void JsonYazici::anahtarYaz(std::string_view anahtar) {
  metin_ += jsonMetni(anahtar);
  metin_.push_back(':');
}

http::HttpYanit jsonYaniti(unsigned durum, std::string govde) {
  http::HttpYanit y;
  y.durum = durum;
  y.basliklar.push_back({"Content-Type", kJsonTuru});
  y.govde = std::move(govde);
  return y;
}

// Returns the text quoted and escaped. Malformed input does not fail: each byte that cannot be
// decoded becomes an escaped U+FFFD.
std::string jsonMetni(std::string_view metin) {
  static constexpr char kOnaltilik[] = "0123456789abcdef";
  std::string s;
  // Room for the two quotes; escapes may still make the string grow.
  s.reserve(metin.size() + 2);
  s.push_back('"');
  for (std::size_t i = 0; i < metin.size();) {
    const auto c = static_cast<std::uint8_t>(metin[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        default:
          if (c < 0x20) {
            s += "\\u00";
            s.push_back(kOnaltilik[c >> 4]);
            s.push_back(kOnaltilik[c & 0xF]);
          } else {
            s.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    char32_t kod = 0;
    const std::size_t n = utf8Coz(metin, i, kod);
    if (n == 0) {
      s += "\\ufffd";
      // A step of one byte lets decoding resume at the next one, so a valid character right after
      // a bad byte is kept.
      ++i;
      continue;
    }
    const std::string_view dizi = metin.substr(i, n);
    // U+2028 and U+2029 are legal in JSON texts but end a line in older JavaScript, where they
    // would break a string literal.
    if (dizi == "\xE2\x80\xA8") s += "\\u2028";
    else if (dizi == "\xE2\x80\xA9") s += "\\u2029";
    else s += dizi;
    i += n;
  }
  s.push_back('"');
  return s;
}

// Empty texts are left out, so a body with neither text is {"basarili":false} and a newline.
http::HttpYanit yazJSON(unsigned durum, const hataGovde& govde) {
  return jsonYaniti(durum, JsonYazici()
                          .ac()
                          .mantiksal("basarili", govde.Basarili)
                          .bosDegilseMetin("hataMesaji", govde.HataMesaji)
                          .bosDegilseMetin("ayrinti", govde.Ayrinti)
                          .kapat()
                          .bitir());
}

http::HttpYanit yazJSON(unsigned durum, const sonucGovde& govde) {
  JsonYazici y;
  y.ac()
      .mantiksal("basarili", govde.Basarili)
      .bosDegilseMetin("hataMesaji", govde.HataMesaji)
      .sayi("islenenKayitSayisi", govde.IslenenKayitSayisi);
  // Only a send that left products out for the scale's record has it.
  if (govde.AtlananKayitSayisi) y.sayi("atlananKayitSayisi", *govde.AtlananKayitSayisi);
  return jsonYaniti(durum, y.kapat().bitir());
}

http::HttpYanit yazJSON(unsigned durum, const bilgiGovde& govde) {
  return jsonYaniti(durum, JsonYazici()
                          .ac()
                          .mantiksal("basarili", govde.Basarili)
                          .bosDegilseMetin("hataMesaji", govde.HataMesaji)
                          .bosDegilseMetin("ozet", govde.Ozet)
                          .bosDegilseMetin("hamMetin", govde.HamMetin)
                          .kapat()
                          .bitir());
}

}  // namespace varnik::api
