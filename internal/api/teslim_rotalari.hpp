#pragma once
// The routes and answers of stored deliveries: the 202 that accepts a job, and the
// routes that show and cancel jobs ("GET /v1/isler", "GET /v1/isler/{isNo}",
// "DELETE /v1/isler/{isNo}"). They hand the store its work and the store's thread
// answers: the I/O thread never waits for the disk, nor for a scale.

#include "internal/api/json_yaz.hpp"
#include "internal/http/tipler.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/model/teslim.hpp"

namespace varnik::api {

// 202 with Location and Preference-Applied for a job stored now or earlier under the same
// key (naming yalnizca-degisenler too when it will be applied at delivery); 409 for a key
// that came with another request.
http::HttpYanit yazKabul(const model::TeslimKabulu& kabul, bool yalnizcaDegisenler = false);

// "teslimler" of the status answer.
void teslimOzetiYaz(JsonYazici& y, const model::TeslimOzeti& ozet);

void isRotalariniEkle(http::Rotalar& rotalar, model::Teslimat& teslim);

}  // namespace varnik::api
