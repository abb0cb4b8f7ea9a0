#pragma once
// The answer of "GET /v1/durum": what the bridge is doing, as one JSON object.

#include <chrono>
#include <optional>

#include "internal/http/tipler.hpp"
#include <vector>

#include "internal/api/islem_kaydi.hpp"
#include "internal/api/ret_kaydi.hpp"
#include "internal/model/ayna.hpp"
#include "internal/model/kopru_bilgisi.hpp"
#include "internal/model/teslim.hpp"

namespace varnik::api {

// 200 with the program, its library and agent, the code page, the operations' counts,
// the number waiting, the last operations and the last refused requests. `simdi` is the steady clock's now, for the
// running time.
http::HttpYanit yazDurum(const model::KopruBilgisi& kopru, const IslemKaydi::Goruntu& islemler,
                         const std::vector<RetSatiri>& retler, std::chrono::steady_clock::time_point simdi,
                         const std::optional<model::TeslimOzeti>& teslimler = std::nullopt,
                         const std::optional<Sonuclu<std::vector<model::TeraziKaydi>>>& teraziKaydi = std::nullopt);

// "yok", "olusturuldu", "calisiyor".
const char* ajanAdi(model::AjanDurumu durum);

}  // namespace varnik::api
