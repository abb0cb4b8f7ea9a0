#pragma once
// Request bodies: one JSON object (or null) decoded straight into a request record, the
// products of a send handed on one by one as they are read.

#include <cstddef>
#include <string_view>

#include "internal/api/govdeler.hpp"
#include "internal/http/tipler.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::api {

// The most a body may hold; serve gives it to the server, which stops reading beyond it.
inline constexpr std::size_t kGovdeSiniri = 32u * 1024 * 1024;

// Nesting deeper than this is refused rather than followed: no client of ours sends it,
// and skipping it would only cost memory.
inline constexpr std::size_t kEnDerinIcIce = 10000;

// "istek gövdesi çok büyük" when the body passed the limit; "geçersiz istek gövdesi" for
// a blank body or one that does not decode into the record. After an error the record's
// content, and what `urunler` was given, are unspecified. An element handed to `urunler`
// has decoded in full, but the body as a whole may still fail after it.
Durum okuJSON(const http::HttpIstek& istek, gonderIstek& hedef, UrunAlici& urunler);
Durum okuJSON(const http::HttpIstek& istek, adresIstek& hedef);

// Whether a key as sent names the field `alan` (ASCII): equal when letter case is
// ignored by Unicode simple case folding, under which only KELVIN SIGN and LATIN SMALL
// LETTER LONG S reach ASCII letters from outside ASCII.
bool anahtarEslesir(std::string_view gelen, std::string_view alan) noexcept;

}  // namespace varnik::api
