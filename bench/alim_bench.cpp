// Product intake, side by side with the bare parse of the same bytes: the router call for
// "POST /v1/terazi/urunler" up to the deferred work (decoding, validation, istek::hazirlaUrun),
// and the send's pack building, once through the stand-in library and once through a
// library that only streams the records to a file (the bridge's own share). Every
// repetition of every benchmark is interleaved at random with the others, so a noisy
// neighbour slows all of them alike; the figures are ratios of medians.

#include <benchmark/benchmark.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdio>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bench/akan_paket_kutuphanesi.hpp"
#include "bench/govde.hpp"
#include "bench/hemen_biten_kutuphane.hpp"
#include "bench/tablo.hpp"
#include "internal/istek/dogrulama.hpp"
#include "internal/api/handler.hpp"
#include "internal/istek/json_oku.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "tests/api/api_testi.hpp"

namespace varnik::bench {
namespace {

// The reader's flags in istek::okuJSON: the bare parse must do the same scanning work.
constexpr unsigned kBayraklar = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag;

// Accepts every event: what is left is the reader itself.
struct BosIsleyici : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BosIsleyici> {};

struct Boy {
  std::string ad;
  Govde govde;
};

const std::vector<Boy>& boylar() {
  static const std::vector<Boy> b = [] {
    std::vector<Boy> v;
    v.push_back({"1k", urunGovdesi(1'000)});
    v.push_back({"10k", urunGovdesi(10'000)});
    v.push_back({"50k", urunGovdesi(50'000)});
    v.push_back({"32MiB", sinirdakiGovde(istek::kGovdeSiniri)});
    return v;
  }();
  return b;
}

http::HttpIstek gonderIstegi(const Govde& g) {
  http::HttpIstek istek;
  istek.yontem = "POST";
  istek.hedef = "/v1/terazi/urunler";
  istek.govde = g.metin;
  return istek;
}

void ayristirma(benchmark::State& st, const Govde& g) {
  for (auto _ : st) {
    rapidjson::MemoryStream akis(g.metin.data(), g.metin.size());
    BosIsleyici isleyici;
    rapidjson::Reader okuyucu;
    const auto sonuc = okuyucu.Parse<kBayraklar>(akis, isleyici);
    if (sonuc.IsError()) {
      st.SkipWithError("gövde ayrıştırılamadı");
      break;
    }
    benchmark::DoNotOptimize(sonuc);
  }
}

// Counts the products the decoder hands over and keeps none: what is left is istek::okuJSON.
struct SayanAlici final : istek::UrunAlici {
  void yeniListe() override { sayi = 0; }
  void ekle(istek::urunIstek&& urun) override {
    ++sayi;
    benchmark::DoNotOptimize(urun);
  }
  std::size_t sayi = 0;
};

void cozme(benchmark::State& st, const Govde& g) {
  const http::HttpIstek istek = gonderIstegi(g);
  for (auto _ : st) {
    istek::gonderIstek hedef;
    SayanAlici urunler;
    if (!istek::okuJSON(istek, hedef, urunler) || urunler.sayi != g.urunSayisi) {
      st.SkipWithError("gövde çözülemedi");
      break;
    }
    benchmark::DoNotOptimize(hedef);
  }
}

void alim(benchmark::State& st, const Govde& g) {
  // Intake never reaches the scale client: the deferred work is made, never run.
  test::KaydedenIstemci istemci;
  const http::Yonlendirici yonlendirici = api::NewHandler(istemci);
  http::HttpIstek istek = gonderIstegi(g);
  for (auto _ : st) {
    // The handler lets go of the body once it is decoded; each round gets it back.
    st.PauseTiming();
    istek.govde = g.metin;
    st.ResumeTiming();
    // The prepared list is freed with the deferred work, at the end of each round, as it
    // is once the answer has gone out.
    auto yon = yonlendirici(istek);
    if (auto* yanit = std::get_if<http::HttpYanit>(&yon)) {
      st.SkipWithError(("istek geri çevrildi: " + yanit->govde).c_str());
      break;
    }
    benchmark::DoNotOptimize(yon);
  }
  if (istemci.cagriSayisi() != 0) st.SkipWithError("terazi istemcisi çağrıldı: ölçüm alımdan fazlasını içeriyor");
}

// The list a valid request hands to UrunGonder.
model::UrunListesi hazirUrunler(const Govde& g) {
  istek::gonderIstek istek;
  istek::UrunHazirlayici hazirlayici;
  if (!istek::okuJSON(gonderIstegi(g), istek, hazirlayici) || hazirlayici.hata()) return {};
  return std::move(hazirlayici).urunler();
}

void gonder(benchmark::State& st, const Govde& g, sdl::Kutuphane& veri) {
  if (auto y = veri.yukle(); !y) {
    st.SkipWithError(("SDLSYNC.dll yüklenemedi: " + y.error().metin()).c_str());
    return;
  }
  const model::UrunListesi urunler = hazirUrunler(g);
  if (urunler.size() != g.urunSayisi) {
    st.SkipWithError("ürünler hazırlanamadı");
    return;
  }
  HemenBitenKutuphane kutuphane(veri);
  // Made here, so it is the client the completions go to while this benchmark runs.
  const std::shared_ptr<sdl::Client> client = sdl::Client::NewClient(kutuphane);
  for (auto _ : st) {
    const auto sonuc = client->UrunGonder(Baglam(), "127.0.0.1", 4001, urunler);
    if (!sonuc || !sonuc->Basarili || sonuc->IslenenKayitSayisi != static_cast<std::int32_t>(urunler.size())) {
      st.SkipWithError(("gönderim başarısız: " + (sonuc ? sonuc->HataMesaji : sonuc.error().metin())).c_str());
      break;
    }
  }
}

void paket(benchmark::State& st, const Govde& g) { gonder(st, g, sdl::sistemKutuphanesi()); }

void kopruPaketi(benchmark::State& st, const Govde& g) {
  AkanPaketKutuphanesi akan;
  gonder(st, g, akan);
}

// The console report as usual, and the median of each benchmark's repetitions kept (the
// one run itself when there are no repetitions).
class MedyanToplayici final : public benchmark::ConsoleReporter {
 public:
  MedyanToplayici() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& raporlar) override {
    ConsoleReporter::ReportRuns(raporlar);
    for (const Run& r : raporlar) {
      if (r.error_occurred) {
        hatali_ = true;
        continue;
      }
      const bool medyan = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool tekCalisma = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (medyan || tekCalisma) medyanMs_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }

  // Milliseconds; nothing when the benchmark did not run or failed.
  std::optional<double> ms(const std::string& ad) const {
    auto it = medyanMs_.find(ad);
    if (it == medyanMs_.end()) return std::nullopt;
    return it->second;
  }
  bool hataliMi() const { return hatali_; }

 private:
  std::map<std::string, double> medyanMs_;
  bool hatali_ = false;
};

std::string oran(double x) { return fmt::format("{:.2f}x", x); }

void tabloyuYaz(const MedyanToplayici& t) {
  const auto& b = boylar();
  for (const Boy& boy : b) {
    satirYaz(fmt::format("body {}: products / bytes", boy.ad),
             fmt::format("{} / {:.1f} MiB", boy.govde.urunSayisi, boy.govde.metin.size() / 1048576.0), "-", "-");
  }
  for (const Boy& boy : b) {
    const auto parse = t.ms("ayristirma/" + boy.ad), alimMs = t.ms("alim/" + boy.ad),
               paketMs = t.ms("paket/" + boy.ad), cozMs = t.ms("okuJSON/" + boy.ad),
               kopruMs = t.ms("paket-kopru/" + boy.ad);
    if (!parse || !alimMs || !paketMs || !cozMs || !kopruMs) {
      satirYaz("intake " + boy.ad, "not measured", "-", "missed");
      continue;
    }
    satirYaz(fmt::format("bare parse {} (ms, for scale)", boy.ad), fmt::format("{:.2f}", *parse), "-", "-");
    satirYaz(fmt::format("okuJSON / bare parse, {}", boy.ad), oran(*cozMs / *parse), "-", "-");
    satirYaz(fmt::format("intake / bare parse, {}", boy.ad), oran(*alimMs / *parse), "<= 3x",
             durumu(*alimMs / *parse <= 3.0));
    satirYaz(fmt::format("pack building / intake, {}", boy.ad), oran(*paketMs / *alimMs), "<= 3x",
             durumu(*paketMs / *alimMs <= 3.0));
    satirYaz(fmt::format("  bridge's share (streaming library) / intake, {}", boy.ad), oran(*kopruMs / *alimMs),
             "<= 3x", durumu(*kopruMs / *alimMs <= 3.0));
  }
  // Growth: time per product at each size against the smallest body.
  const auto ilkAlim = t.ms("alim/" + b.front().ad), ilkPaket = t.ms("paket/" + b.front().ad);
  for (const Boy& boy : b) {
    const auto alimMs = t.ms("alim/" + boy.ad), paketMs = t.ms("paket/" + boy.ad);
    if (!alimMs || !paketMs || !ilkAlim || !ilkPaket) continue;
    const double n = static_cast<double>(boy.govde.urunSayisi), n0 = static_cast<double>(b.front().govde.urunSayisi);
    const double alimUs = *alimMs * 1000 / n, paketUs = *paketMs * 1000 / n;
    satirYaz(fmt::format("intake per product, {}", boy.ad), fmt::format("{:.3f} us", alimUs), "-", "-");
    satirYaz(fmt::format("pack building per product, {}", boy.ad), fmt::format("{:.3f} us", paketUs), "-", "-");
    if (&boy == &b.front()) continue;
    const double alimOrani = alimUs / (*ilkAlim * 1000 / n0), paketOrani = paketUs / (*ilkPaket * 1000 / n0);
    satirYaz(fmt::format("intake per product, {} / {}", boy.ad, b.front().ad), oran(alimOrani), "<= 2x (linear)",
             durumu(alimOrani <= 2.0));
    satirYaz(fmt::format("pack building per product, {} / {}", boy.ad, b.front().ad), oran(paketOrani),
             "<= 2x (linear)", durumu(paketOrani <= 2.0));
  }
}

}  // namespace
}  // namespace varnik::bench

int main(int argc, char** argv) {
  using namespace varnik::bench;
  for (const Boy& boy : boylar()) {
    const Govde* g = &boy.govde;
    const double bayt = static_cast<double>(g->metin.size());
    auto kaydet = [&](const std::string& ad, void (*f)(benchmark::State&, const Govde&)) {
      benchmark::RegisterBenchmark((ad + "/" + boy.ad).c_str(),
                                   [f, g, bayt](benchmark::State& st) {
                                     f(st, *g);
                                     st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bayt));
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    kaydet("ayristirma", ayristirma);
    kaydet("okuJSON", cozme);
    kaydet("alim", alim);
    kaydet("paket", paket);
    kaydet("paket-kopru", kopruPaketi);
  }

  // Defaults first, so flags given on the command line win.
  std::vector<char*> argumanlar{argv[0]};
  std::string tekrar = "--benchmark_repetitions=5", karisik = "--benchmark_enable_random_interleaving=true",
              ozet = "--benchmark_display_aggregates_only=true", sure = "--benchmark_min_time=0.2";
  for (std::string* s : {&tekrar, &karisik, &ozet, &sure}) argumanlar.push_back(s->data());
  for (int i = 1; i < argc; ++i) argumanlar.push_back(argv[i]);
  int n = static_cast<int>(argumanlar.size());
  benchmark::Initialize(&n, argumanlar.data());
  if (benchmark::ReportUnrecognizedArguments(n, argumanlar.data())) return 2;

  MedyanToplayici toplayici;
  benchmark::RunSpecifiedBenchmarks(&toplayici);
  benchmark::Shutdown();
  tabloyuYaz(toplayici);
  return toplayici.hataliMi() ? 1 : 0;
}
