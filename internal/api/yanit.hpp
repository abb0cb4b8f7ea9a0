#pragma once
// From an outcome to the answer the client gets: statuses 200, 400, 502 and 503.

#include <string_view>

#include "internal/api/http_tipleri.hpp"
#include "internal/model/model.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::api {

// 400 with the validation message.
HttpYanit yazHata(std::string_view mesaj);

// A send or a clear: 503 for an error (the record is ignored), else 200 or 502 by
// Basarili; a success never carries a message, a failure always does.
HttpYanit yazSonuc(const Sonuclu<model::Sonuc>& sonuc);

// 503 for a request that could not be served because memory ran out.
HttpYanit yazBellekYetersiz();

// An information query, by the same rules; a success carries the summary and the raw
// text, a failure only its message.
HttpYanit yazBilgi(const Sonuclu<model::Bilgi>& bilgi);

}  // namespace varnik::api
