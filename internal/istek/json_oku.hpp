#pragma once
// Request bodies: one JSON object (or null) decoded straight into a request record, the
// products of a send handed on one by one as they are read.

#include <cstddef>
#include <string_view>

#include "internal/istek/govde_hatasi.hpp"
#include "internal/istek/govde_metni.hpp"
#include "internal/istek/govdeler.hpp"
#include "internal/http/tipler.hpp"

namespace varnik::istek {

// Nesting deeper than this is refused rather than followed: no client of ours sends it,
// and skipping it would only cost memory.
inline constexpr std::size_t kEnDerinIcIce = 10000;

// The body is first made text (govde_metni.hpp: its limit, coding and charset); then
// "istek gövdesi çok büyük" when the body passed the limit; "geçersiz istek gövdesi" for
// a blank body or one that does not decode into the record, each with a sentence naming
// where and why. After an error the record's content, and what `urunler` was given, are
// unspecified. An element handed to `urunler` has decoded in full, but the body as a
// whole may still fail after it.
[[nodiscard]] GovdeSonucu<void> okuJSON(const http::HttpIstek& istek, gonderIstek& hedef, UrunAlici& urunler);
[[nodiscard]] GovdeSonucu<void> okuJSON(const http::HttpIstek& istek, adresIstek& hedef);

// Whether a key as sent names the field `alan` (ASCII): equal when letter case is
// ignored by Unicode simple case folding, under which only KELVIN SIGN and LATIN SMALL
// LETTER LONG S reach ASCII letters from outside ASCII.
bool anahtarEslesir(std::string_view gelen, std::string_view alan) noexcept;

}  // namespace varnik::istek
