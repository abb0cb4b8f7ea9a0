#pragma once
// The routes that show what the bridge is doing: "GET /v1/durum", the same for Prometheus
// "GET /metrics" (metrikler.hpp), and the page "GET /". They answer from the I/O thread,
// also while a scale operation runs; with the scales' record on, "GET /v1/durum" is
// answered from the store's thread, which reads it.

#include <memory>

#include "internal/api/islem_kaydi.hpp"
#include "internal/api/ret_kaydi.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/model/ayna.hpp"
#include "internal/model/kopru_bilgisi.hpp"
#include "internal/model/teslim.hpp"

namespace varnik::api {

// With `teslim`, the status shows the stored deliveries too; with `ayna`, the scales the
// record knows.
void durumRotalariniEkle(http::Rotalar& rotalar, std::shared_ptr<const IslemKaydi> kayit,
                         std::shared_ptr<const RetKaydi> retler, model::KopruBilgisi kopru,
                         model::Teslimat* teslim = nullptr, model::Ayna* ayna = nullptr);

}  // namespace varnik::api
