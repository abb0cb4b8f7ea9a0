#include "internal/api/metrikler.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "internal/api/metrik_yazici.hpp"

namespace varnik::api {
namespace {

using Tur = MetrikYazici::Tur;

double saniye(std::chrono::duration<double> d) { return d.count(); }

void programYaz(MetrikYazici& y, const model::KopruBilgisi& kopru) {
  y.aile("varnik_build_info", Tur::Gosterge, "The program's version; always 1.")
      .ornek("varnik_build_info", {{"version", kopru.surum}}, std::uint64_t{1});
  y.aile("varnik_start_time_seconds", Tur::Gosterge, "When the bridge started, in seconds since the Unix epoch.")
      .ornek("varnik_start_time_seconds", saniye(kopru.baslangic.time_since_epoch()));
  y.aile("varnik_library_loaded", Tur::Gosterge, "1 when SDLSYNC.dll is loaded.")
      .ornek("varnik_library_loaded", std::uint64_t{kopru.kutuphaneYolu.empty() ? 0u : 1u});
  const auto ajan = kopru.ajanDurumu ? kopru.ajanDurumu() : model::AjanDurumu::Yok;
  y.aile("varnik_agent_running", Tur::Gosterge, "1 when the library's communication agent runs.")
      .ornek("varnik_agent_running", std::uint64_t{ajan == model::AjanDurumu::Calisiyor ? 1u : 0u});
}

void islemlerYaz(MetrikYazici& y, const MetrikGirdisi& g) {
  y.aile("varnik_operations_total", Tur::Sayac,
         "Scale operations answered since start, by operation and outcome: basarili 200, basarisiz 502, "
         "hazirDegil 503.");
  for (std::size_t i = 0; i < kIslemTurleri.size(); ++i) {
    for (std::size_t j = 0; j < kIslemSonuclari.size(); ++j) {
      y.ornek("varnik_operations_total",
              {{"operation", islemAdi(kIslemTurleri[i])}, {"outcome", sonucAdi(kIslemSonuclari[j])}},
              g.islemler[i].sonuclar[j]);
    }
  }

  y.aile("varnik_operation_duration_seconds", Tur::Histogram,
         "Time from a request passing validation until its operation was answered, by operation.");
  for (std::size_t i = 0; i < kIslemTurleri.size(); ++i) {
    const IslemKaydi::TurSayilari& t = g.islemler[i];
    const std::string_view islem = islemAdi(kIslemTurleri[i]);
    std::uint64_t birikmis = 0;
    for (std::size_t k = 0; k < IslemKaydi::kSureSinirlariMs.size(); ++k) {
      birikmis += t.sureSiniflari[k];
      const std::string sinir = metrikDegeri(static_cast<double>(IslemKaydi::kSureSinirlariMs[k]) / 1000.0);
      y.ornek("varnik_operation_duration_seconds_bucket", {{"operation", islem}, {"le", sinir}}, birikmis);
    }
    y.ornek("varnik_operation_duration_seconds_bucket", {{"operation", islem}, {"le", "+Inf"}}, t.sayi);
    y.ornek("varnik_operation_duration_seconds_sum", {{"operation", islem}}, saniye(t.toplamSure));
    y.ornek("varnik_operation_duration_seconds_count", {{"operation", islem}}, t.sayi);
  }

  y.aile("varnik_operations_waiting", Tur::Gosterge,
         "Scale operations queued and not yet begun: requests and stored deliveries' tries.")
      .ornek("varnik_operations_waiting", std::uint64_t{g.kuyruk.bekleyen});
  y.aile("varnik_operations_running", Tur::Gosterge, "Scale operations begun and not yet ended.")
      .ornek("varnik_operations_running", std::uint64_t{g.kuyruk.calisan});
}

void retlerYaz(MetrikYazici& y, const MetrikGirdisi& g) {
  y.aile("varnik_refused_requests_total", Tur::Sayac,
         "Requests refused before reaching a scale since start, by HTTP status.");
  for (std::size_t i = 0; i < RetKaydi::kRetDurumlari.size(); ++i) {
    y.ornek("varnik_refused_requests_total", {{"status", std::to_string(RetKaydi::kRetDurumlari[i])}}, g.retler[i]);
  }
}

void teslimlerYaz(MetrikYazici& y, const model::TeslimOzeti& o, model::Zaman simdi) {
  y.aile("varnik_delivery_store_usable", Tur::Gosterge, "1 when the store of deliveries can be used.")
      .ornek("varnik_delivery_store_usable", std::uint64_t{o.depoHatasi ? 0u : 1u});
  // While the store cannot be read the count is unknown: no sample rather than a 0 that
  // would read as "nothing waits".
  y.aile("varnik_deliveries_waiting", Tur::Gosterge, "Stored deliveries waiting for their scale or being tried.");
  if (o.bekleyen) {
    y.ornek("varnik_deliveries_waiting", static_cast<std::uint64_t>(std::max<std::int64_t>(*o.bekleyen, 0)));
  }
  y.aile("varnik_deliveries_failed", Tur::Gosterge, "Stored deliveries that failed, of those the store still summarises.")
      .ornek("varnik_deliveries_failed", static_cast<std::uint64_t>(std::max<std::int64_t>(o.basarisiz, 0)));
  const double yas = o.enEskiBekleyen ? std::max(0.0, saniye(simdi - *o.enEskiBekleyen)) : 0.0;
  y.aile("varnik_deliveries_oldest_waiting_age_seconds", Tur::Gosterge,
         "Age of the oldest waiting delivery since it was accepted; 0 when none waits.")
      .ornek("varnik_deliveries_oldest_waiting_age_seconds", yas);

  y.aile("varnik_scale_deliveries_waiting", Tur::Gosterge, "Stored deliveries waiting, by scale (ip:port).");
  for (const auto& t : o.teraziler) {
    y.ornek("varnik_scale_deliveries_waiting", {{"scale", t.terazi}},
            static_cast<std::uint64_t>(std::max<std::int64_t>(t.bekleyen, 0)));
  }
  y.aile("varnik_scale_deliveries_failed", Tur::Gosterge, "Stored deliveries that failed, by scale (ip:port).");
  for (const auto& t : o.teraziler) {
    y.ornek("varnik_scale_deliveries_failed", {{"scale", t.terazi}},
            static_cast<std::uint64_t>(std::max<std::int64_t>(t.basarisiz, 0)));
  }
}

}  // namespace

http::HttpYanit yazMetrikler(const MetrikGirdisi& g) {
  MetrikYazici y;
  programYaz(y, g.kopru);
  islemlerYaz(y, g);
  retlerYaz(y, g);
  if (g.teslimler) teslimlerYaz(y, *g.teslimler, g.simdi);
  http::HttpYanit yanit;
  yanit.durum = 200;
  yanit.basliklar.push_back({"Content-Type", std::string(kMetrikIcerikTuru)});
  yanit.govde = std::move(y).bitir();
  return yanit;
}

}  // namespace varnik::api
