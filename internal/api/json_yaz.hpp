#pragma once
// Answer bodies: compact JSON, keys in record order, one trailing line feed.

#include <string>
#include <string_view>

#include "internal/http/tipler.hpp"
#include "internal/api/kayitlar.hpp"

namespace varnik::api {

inline constexpr const char* kJsonTuru = "application/json; charset=utf-8";

// A JSON string literal for `metin`, quotes included. Only what JSON requires is escaped
// (quotation mark, reverse solidus, control characters), plus U+2028 and U+2029 so the
// text is also safe inside script; bytes that are not UTF-8 become \ufffd, so the body
// is always valid JSON whatever the scale sent.
std::string jsonMetni(std::string_view metin);

// One complete answer with the record as its body; keys left out when empty are
// "hataMesaji", "ayrinti", "ozet" and "hamMetin".
http::HttpYanit yazJSON(unsigned durum, const hataGovde& govde);
http::HttpYanit yazJSON(unsigned durum, const sonucGovde& govde);
http::HttpYanit yazJSON(unsigned durum, const bilgiGovde& govde);

}  // namespace varnik::api
