/*
 * Registers three GET routes whose handlers gather their values anew on each request and leave the
 * formatting to the writers. The status and metrics handlers share one immutable copy of the
 * bridge's information and keep the two records alive through shared pointers. `teslim` and `ayna`
 * are captured as raw pointers, so both must outlive the route table.
 */
#include "internal/api/durum_rotalari.hpp"

#include <chrono>
#include <utility>

#include "internal/api/durum_sayfasi.hpp"
#include "internal/api/durum_yaniti.hpp"
#include "internal/api/metrikler.hpp"
#include "internal/api/yanit.hpp"

namespace varnik::api {

void durumRotalariniEkle(http::Rotalar& rotalar, std::shared_ptr<const IslemKaydi> kayit,
                         std::shared_ptr<const RetKaydi> retler, model::KopruBilgisi kopru, model::Teslimat* teslim,
                         model::Ayna* ayna) {
  auto bilgi = std::make_shared<const model::KopruBilgisi>(std::move(kopru));
  rotalar.ekle("GET /v1/durum", [kayit, retler, bilgi, teslim, ayna](
                                    http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    // Captures by value, since with `ayna` it runs after the handler has returned.
    auto yaz = [kayit, retler, bilgi, teslim](std::optional<Sonuclu<std::vector<model::TeraziKaydi>>> teraziKaydi) {
      std::optional<model::TeslimOzeti> teslimler;
      if (teslim != nullptr) teslimler = teslim->ozet();
      return yazDurum(*bilgi, kayit->goruntu(), retler->sonReddedilenler(), std::chrono::steady_clock::now(),
                      teslimler, teraziKaydi);
    };
    // An absent value means there is no scales' record; a failed read is instead passed on as a
    // value holding its error.
    if (ayna == nullptr) return yaz(std::nullopt);
    // The scales' record is read on the store's thread, and the answer made there.
    return depodan([ayna, yaz](http::SonrakiYanit::Yanitla yanitla) {
      ayna->teraziler([yaz, yanitla = std::move(yanitla)](Sonuclu<std::vector<model::TeraziKaydi>> t) {
        yanitla(yaz(std::move(t)));
      });
    });
  });
  rotalar.ekle("GET /metrics", [kayit, retler, bilgi, teslim](http::HttpIstek&, std::string_view) -> http::Yonlendirme {
    // An unset `kuyrukDurumu` is not called; a default state stands in for it.
    MetrikGirdisi girdi{*bilgi, bilgi->kuyrukDurumu ? bilgi->kuyrukDurumu() : model::KuyrukDurumu{},
                        kayit->turSayilari(), retler->retSayilari(), std::nullopt, std::chrono::system_clock::now()};
    if (teslim != nullptr) girdi.teslimler = teslim->ozet();
    return yazMetrikler(girdi);
  });
  rotalar.ekle("GET /", [](http::HttpIstek&, std::string_view) -> http::Yonlendirme { return durumSayfasi(); });
}

}  // namespace varnik::api
