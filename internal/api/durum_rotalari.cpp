#include "internal/api/durum_rotalari.hpp"

#include <chrono>
#include <utility>

#include "internal/api/durum_sayfasi.hpp"
#include "internal/api/durum_yaniti.hpp"
#include "internal/api/metrikler.hpp"

namespace varnik::api {

void durumRotalariniEkle(http::Rotalar& rotalar, std::shared_ptr<const IslemKaydi> kayit,
                         std::shared_ptr<const RetKaydi> retler, model::KopruBilgisi kopru, model::Teslimat* teslim) {
  auto bilgi = std::make_shared<const model::KopruBilgisi>(std::move(kopru));
  rotalar.ekle("GET /v1/durum", [kayit, retler, bilgi, teslim](
                                    http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    std::optional<model::TeslimOzeti> teslimler;
    if (teslim != nullptr) teslimler = teslim->ozet();
    return yazDurum(*bilgi, kayit->goruntu(), retler->sonReddedilenler(), std::chrono::steady_clock::now(), teslimler);
  });
  rotalar.ekle("GET /metrics", [kayit, retler, bilgi, teslim](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    MetrikGirdisi girdi{*bilgi, bilgi->kuyrukDurumu ? bilgi->kuyrukDurumu() : model::KuyrukDurumu{},
                        kayit->turSayilari(), retler->retSayilari(), std::nullopt, std::chrono::system_clock::now()};
    if (teslim != nullptr) girdi.teslimler = teslim->ozet();
    return yazMetrikler(girdi);
  });
  rotalar.ekle("GET /", [](http::HttpIstek&, std::string_view) -> http::Yonlendirme { return durumSayfasi(); });
}

}  // namespace varnik::api
