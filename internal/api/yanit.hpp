#pragma once
// From an outcome to the answer the client gets: statuses 200, 400, 401, 403, 415, 429, 431, 502 and 503.

#include <string>
#include <string_view>
#include <utility>

#include "internal/istek/govde_hatasi.hpp"
#include "internal/erisim/ret.hpp"
#include "internal/http/tipler.hpp"
#include "internal/model/model.hpp"
#include "internal/model/yanit_mesaji.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::api {

// 400 with the validation message.
http::HttpYanit yazHata(std::string_view mesaj);

// A body that could not be read: its status (400 or 415), message, "ayrinti" and headers.
http::HttpYanit yazGovdeHatasi(const istek::GovdeHatasi& hata);

// A request the HTTP server refused before routing: 400 "geçersiz HTTP isteği" or 431
// "istek başlıkları çok büyük", the server's sentence as "ayrinti".
http::HttpYanit yazSunucuReddi(const http::SunucuReddi& ret);

// 503 "servis hazır değil: " with the error's text: the operation was not carried out.
http::HttpYanit yazServisHazirDegil(const Hata& hata);

// A route whose answer another thread (the store's) gives: `iste` hands the work over
// with the function that makes the answer of its result; refused with 503 as above.
template <class Iste>
http::SonrakiYanit depodan(Iste iste) {
  return http::SonrakiYanit([iste = std::move(iste)](http::SonrakiYanit::Yanitla yanitla) { iste(std::move(yanitla)); },
                            [](const Hata& neden) { return yazServisHazirDegil(neden); });
}

// A send or a clear: 503 for an error (the record is ignored), else 200 or 502 by
// Basarili; a success never carries a message, a failure always does.
http::HttpYanit yazSonuc(const Sonuclu<model::Sonuc>& sonuc);

// A refusal of the gate (erisim/ret.hpp) as an error answer, with its headers.
http::HttpYanit yazRet(const erisim::Ret& ret);

// 503 for a request that could not be served because memory ran out.
http::HttpYanit yazBellekYetersiz();

// An information query, by the same rules; a success carries the summary and the raw
// text, a failure only its message.
http::HttpYanit yazBilgi(const Sonuclu<model::Bilgi>& bilgi);

// The message those answers carry: empty for a success, the 503 or 502 text otherwise.
using model::yanitMesaji;

}  // namespace varnik::api
