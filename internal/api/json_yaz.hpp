#pragma once
// Answer bodies: compact JSON, keys in record order, one trailing line feed; and the one
// writer they and the status answer are written with.

#include <string>
#include <string_view>

#include "internal/api/govdeler.hpp"
#include "internal/http/tipler.hpp"

namespace varnik::api {

inline constexpr const char* kJsonTuru = "application/json; charset=utf-8";

// A JSON string literal for `metin`, quotes included. Only what JSON requires is escaped
// (quotation mark, reverse solidus, control characters), plus U+2028 and U+2029 so the
// text is also safe inside script; bytes that are not UTF-8 become \ufffd, so the body
// is always valid JSON whatever the scale sent.
std::string jsonMetni(std::string_view metin);

// A compact JSON writer that knows only what our answers need: keys in the order
// written; the caller closes each object or array it opens.
class JsonYazici {
 public:
  // An object (or with '[' an array), as a member `anahtar` unless it is empty.
  JsonYazici& ac(std::string_view anahtar = {}, char ayrac = '{');
  JsonYazici& kapat(char ayrac = '}');
  JsonYazici& metin(std::string_view anahtar, std::string_view deger);
  // Left out when `deger` is empty.
  JsonYazici& bosDegilseMetin(std::string_view anahtar, std::string_view deger);
  JsonYazici& mantiksal(std::string_view anahtar, bool deger);
  // A string as the next element of an open array.
  JsonYazici& ogeMetin(std::string_view deger);
  template <class Sayi>
  JsonYazici& sayi(std::string_view anahtar, Sayi deger) {
    return ham(anahtar, std::to_string(deger));
  }
  // A value that is JSON already (an object the store kept as such).
  JsonYazici& json(std::string_view anahtar, std::string_view deger) { return ham(anahtar, deger); }
  // null under the key: a value that is not known.
  JsonYazici& bos(std::string_view anahtar) { return ham(anahtar, "null"); }
  // The text so far with one line feed; the writer is left empty.
  std::string bitir();

 private:
  JsonYazici& ham(std::string_view anahtar, std::string_view deger);
  void virgul();
  void anahtarYaz(std::string_view anahtar);

  std::string metin_;
  bool ilk_ = true;
};

// An answer with `govde`, already JSON, as its body.
http::HttpYanit jsonYaniti(unsigned durum, std::string govde);

// One complete answer with the record as its body; keys left out when empty are
// "hataMesaji", "ayrinti", "ozet" and "hamMetin".
http::HttpYanit yazJSON(unsigned durum, const hataGovde& govde);
http::HttpYanit yazJSON(unsigned durum, const sonucGovde& govde);
http::HttpYanit yazJSON(unsigned durum, const bilgiGovde& govde);

}  // namespace varnik::api
