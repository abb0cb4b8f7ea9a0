#pragma once
// The routes of the record of what each scale confirmed: "GET /v1/teraziler" (each scale
// the record knows, its count, its last send and clear), "GET /v1/teraziler/{ip}:{port}/urunler"
// (per PLU: the fields as the scale was given them, when, by which job) and
// "DELETE /v1/teraziler/{ip}:{port}/urunler" (forgets one scale: its next send goes out
// whole). Their answers come from the store's thread: the I/O thread never waits for
// the store, and nothing here waits for a scale.

#include <vector>

#include "internal/api/json_yaz.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/model/ayna.hpp"

namespace varnik::api {

void aynaRotalariniEkle(http::Rotalar& rotalar, model::Ayna& ayna);

// "teraziKaydi" of the status answer: the scales as "GET /v1/teraziler" lists them, or
// why the record cannot be read.
void teraziKaydiYaz(JsonYazici& y, const Sonuclu<std::vector<model::TeraziKaydi>>& teraziler);

}  // namespace varnik::api
