#pragma once
// The API: a router over the three routes, each validating its request at once and
// leaving only the scale work to run off the I/O threads.

#include <chrono>

#include "internal/api/http_tipleri.hpp"
#include "internal/model/istemci.hpp"

namespace varnik::api {

// The deadline of one scale operation, counted from the moment its request has passed
// validation, so time spent waiting behind other requests counts against it.
inline constexpr std::chrono::seconds islemSure{60};

// "POST /v1/terazi/urunler", "GET /v1/terazi/bilgi" and "DELETE /v1/terazi/urunler" over
// `istemci`, which must outlive the router. A request that fails validation, and every
// router answer, comes back as an HttpYanit; a valid request as an ErtelenmisIs that
// owns everything it needs and answers a refusal with 503 "servis hazır değil: …".
Yonlendirici NewHandler(model::Istemci& istemci);

}  // namespace varnik::api
