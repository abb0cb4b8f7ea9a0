#pragma once
// The API: a router over the three scale routes, each validating its request at once and
// leaving only the scale work to run off the I/O threads, and the two status routes,
// which answer at once.

#include <chrono>

#include "internal/erisim/erisim_ayarlari.hpp"
#include "internal/http/tipler.hpp"
#include "internal/model/ayna.hpp"
#include "internal/model/istemci.hpp"
#include "internal/model/kopru_bilgisi.hpp"
#include "internal/model/teslim.hpp"

namespace varnik::api {

// The deadline of one scale operation, counted from the moment its request has passed
// validation, so time spent waiting behind other requests counts against it.
inline constexpr std::chrono::seconds islemSure{60};

// "POST /v1/terazi/urunler", "GET /v1/terazi/bilgi" and "DELETE /v1/terazi/urunler" over
// `istemci`, which must outlive the router. A request that fails validation, and every
// router answer, comes back as an HttpYanit; a valid request as an ErtelenmisIs that
// owns everything it needs and answers a refusal with 503 "servis hazır değil: …". "GET /v1/durum", "GET /metrics" and the page "GET /" show `kopru` beside the
// operations the router has run. A web page of another site is answered 403 before any
// route is looked at (koken.hpp).
// Every request first passes the checks of kapi.hpp under `erisim`; without any of its
// settings only the cross-site, prefetch and Host rules apply.
//
// With `teslim` (which must outlive the router too), a send or a clear carrying
// "Prefer: respond-async" is stored and answered 202 at once, to be delivered later; the
// job routes "/v1/isler" show and cancel such jobs, and a synchronous send or clear runs
// behind the stored jobs of its scale.
//
// With `ayna` (the record of what each scale confirmed, which must outlive the router),
// every send and clear runs under the record, a send carrying
// "Prefer: yalnizca-degisenler" leaves out what the record shows unchanged, and the
// routes "/v1/teraziler" show and forget the record; without it those routes are 404 and
// the preference is ignored.
http::Yonlendirici NewHandler(model::Istemci& istemci, model::KopruBilgisi kopru = {}, erisim::ErisimAyarlari erisim = {},
                              model::Teslimat* teslim = nullptr, model::Ayna* ayna = nullptr);

}  // namespace varnik::api
