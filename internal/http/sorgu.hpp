#pragma once
// Request targets: splitting path and query, percent escapes and form-encoded queries.

#include <optional>
#include <string>
#include <string_view>

namespace varnik::http {

struct Hedef {
  std::string_view yol;    // as sent, escapes kept
  std::string_view sorgu;  // after the first '?', without it
};

// Splits a request target; an absolute-form target ("http://host/path?q") loses its
// scheme and authority, as a server does before routing.
Hedef hedefAyir(std::string_view hedef);

// The authority of an absolute-form target ("kotu.example:80" of
// "http://kotu.example:80/v1/durum"); nothing for a target in origin form.
std::optional<std::string_view> hedefYetkisi(std::string_view hedef);

// Undoes %XX escapes (and turns '+' into a space when `artiBosluk`); nothing when an
// escape is malformed.
std::optional<std::string> yuzdeCoz(std::string_view metin, bool artiBosluk);

// The first value of `ad` in a form-encoded query, nothing when it is missing ("ad=" and
// "ad" are there, empty). Like a standard form parser, a pair holding ';' or a malformed
// escape is skipped and the pairs after it still count.
std::optional<std::string> sorguParametresi(std::string_view sorgu, std::string_view ad);

// The same, empty when it is missing.
std::string sorguDegeri(std::string_view sorgu, std::string_view ad);

}  // namespace varnik::http
