#pragma once
// The answer of "GET /metrics": what the status route tells, in Prometheus's text format
// for the monitoring a chain already runs. Every label comes from a fixed list (an
// operation, an outcome, a status, a duration class) except the scale of the stored
// deliveries, of which there are as many as the store knows; nothing a request sent is
// ever a label.

#include <array>
#include <cstdint>
#include <optional>

#include "internal/api/islem_kaydi.hpp"
#include "internal/api/ret_kaydi.hpp"
#include "internal/http/tipler.hpp"
#include "internal/model/kopru_bilgisi.hpp"
#include "internal/model/teslim.hpp"

namespace varnik::api {

struct MetrikGirdisi {
  const model::KopruBilgisi& kopru;
  model::KuyrukDurumu kuyruk;
  std::array<IslemKaydi::TurSayilari, kIslemTurleri.size()> islemler;
  std::array<std::uint64_t, RetKaydi::kRetDurumlari.size()> retler;
  std::optional<model::TeslimOzeti> teslimler;  // with stored deliveries only
  model::Zaman simdi;                           // for the age of the oldest waiting delivery
};

// 200 in the text format (kMetrikIcerikTuru).
http::HttpYanit yazMetrikler(const MetrikGirdisi& girdi);

}  // namespace varnik::api
