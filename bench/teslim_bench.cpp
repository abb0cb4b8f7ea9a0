// What storing a delivery costs, side by side with what the request costs without it:
// the router's answer for "POST /v1/terazi/urunler" with "Prefer: respond-async" (the
// same validation, then the commit to the store, synchronous=FULL) against the same
// request without the header (validation up to the deferred work, which is not run), for
// 1,000 products and for a body at the 32 MiB limit; accepted jobs per second for small
// bodies; and the bytes the store keeps on disk per product. The repetitions of the two
// paths alternate, so a noisy neighbour slows both alike; the figures are ratios of
// medians. The store lies in a fresh folder under the system's temporary folder.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "bench/govde.hpp"
#include "bench/tablo.hpp"
#include "internal/api/handler.hpp"
#include "internal/teslim/teslimci.hpp"

namespace varnik::bench {
namespace {

using Saat = std::chrono::steady_clock;

// The deferred work is never run here; a call would make the figures wrong.
class CagrilmayanIstemci : public model::Istemci {
 public:
  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override { std::abort(); }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam&, const std::string&, int) override { std::abort(); }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam&, const std::string&, int, const model::UrunListesi&) override {
    std::abort();
  }
};

double medyan(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One router call; the 202 must come back, or the validation's deferred work.
double sure(const http::Yonlendirici& r, const std::string& govde, bool eszamansiz) {
  http::HttpIstek istek{"POST", "/v1/terazi/urunler", govde};
  if (eszamansiz) istek.prefer = "respond-async";
  const auto bas = Saat::now();
  auto y = r(istek);
  const double ms = std::chrono::duration<double, std::milli>(Saat::now() - bas).count();
  const bool beklenen = eszamansiz ? std::holds_alternative<http::HttpYanit>(y) &&
                                         std::get<http::HttpYanit>(y).durum == 202
                                   : std::holds_alternative<http::ErtelenmisIs>(y);
  if (!beklenen) {
    std::fprintf(stderr, "teslim-bench: unexpected answer\n");
    std::exit(1);
  }
  return ms;
}

std::uintmax_t boy(const std::filesystem::path& p) {
  std::error_code ec;
  const auto b = std::filesystem::file_size(p, ec);
  return ec ? 0 : b;
}

int calistir() {
  const auto klasor = std::filesystem::temp_directory_path() / fmt::format("varnik-teslim-bench-{}", ::getpid());
  std::filesystem::create_directories(klasor);
  CagrilmayanIstemci istemci;
  teslim::TeslimciAyarlari ayarlar;
  ayarlar.depo.yol = klasor / teslim::kDepoDosyasi;
  std::uintmax_t diskte = 0;
  std::size_t saklananUrun = 0;
  std::size_t saklananBayt = 0;
  {
    teslim::Teslimci teslimci(ayarlar, istemci);  // no worker: nothing is delivered
    const http::Yonlendirici router = api::NewHandler(istemci, {}, {}, &teslimci);

    struct Olcu {
      const char* ad;
      Govde govde;
      int tekrar;
    };
    const Olcu olculer[] = {
        {"1k products", urunGovdesi(1'000), 31},
        {"32 MiB", sinirdakiGovde(kGovdeSiniri), 5},
    };
    for (const auto& o : olculer) {
      std::vector<double> es, as;
      for (int i = 0; i < o.tekrar; ++i) {
        es.push_back(sure(router, o.govde.metin, false));
        as.push_back(sure(router, o.govde.metin, true));
        saklananUrun += o.govde.urunSayisi;
        saklananBayt += o.govde.metin.size();
      }
      const double oran = medyan(as) / medyan(es);
      satirYaz(fmt::format("delivery: 202 / validation answer, {}", o.ad),
               fmt::format("{:.2f}x ({:.1f} ms / {:.1f} ms)", oran, medyan(as), medyan(es)), "-", "-");
    }

    // Small bodies, one after another: what one commit (with its fsync) costs.
    const Govde kucuk = urunGovdesi(3);
    constexpr int kKucukSayisi = 300;
    const auto bas = Saat::now();
    for (int i = 0; i < kKucukSayisi; ++i) (void)sure(router, kucuk.metin, true);
    const double sn = std::chrono::duration<double>(Saat::now() - bas).count();
    saklananUrun += kKucukSayisi * kucuk.urunSayisi;
    saklananBayt += kKucukSayisi * kucuk.metin.size();
    satirYaz("delivery: small jobs accepted per second", fmt::format("{:.0f}", kKucukSayisi / sn), "-", "-");
  }
  // Closed: the log is folded into the file, which is what stays on disk.
  diskte = boy(ayarlar.depo.yol) + boy(klasor / "varnik_teslim.db-wal");
  satirYaz("delivery: bytes on disk per stored product", fmt::format("{:.1f}", double(diskte) / saklananUrun), "-",
           "-");
  satirYaz("delivery: bytes on disk / bytes of the bodies stored", fmt::format("{:.2f}x", double(diskte) / saklananBayt),
           "-", "-");
  std::filesystem::remove_all(klasor);
  return 0;
}

}  // namespace
}  // namespace varnik::bench

int main() { return varnik::bench::calistir(); }
