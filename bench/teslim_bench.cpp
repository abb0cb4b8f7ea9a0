// What storing a delivery costs, each figure side by side with its reference in the same
// run, through the router as the server calls it:
//   - the 202 for 1,000 products and for a body at the 32 MiB limit against the same
//     request without the header (validation up to the deferred work, which is not run),
//     and against that plus a bare commit of the same bytes;
//   - accepts per second at 1, 4 and 16 clients against a bare SQLite loop with one
//     commit per job of the same durability (WAL, synchronous=FULL);
//   - one accept with 6,000 jobs waiting against one with 200;
//   - "GET /v1/durum" with 6,000 jobs waiting against none;
//   - with --terazi PORT (terazi-sim there): a drain of 1,000 stored jobs against 1,000
//     synchronous sends of the same bodies through the scale client;
//   - the files after five ~12 MiB bodies were delivered.
// Repetitions of two paths alternate where they can, so a noisy neighbour slows both
// alike; figures are ratios of medians or of rates. The stores lie in fresh folders under
// the system's temporary folder. --kisa runs every part with fewer repetitions, for CI.

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "bench/govde.hpp"
#include "bench/tablo.hpp"
#include "internal/api/handler.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/teslim/is_numarasi.hpp"
#include "internal/teslim/teslimci.hpp"
#include "internal/teslim/vt.hpp"
#include "tests/http/sonraki_yanit.hpp"

namespace varnik::bench {
namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

// Every send succeeds at once: the store's work alone is measured. Nothing else is called.
class HemenBitenIstemci : public model::Istemci {
 public:
  std::atomic<int> gonderim{0};
  Sonuclu<model::Bilgi> BilgiAl(const Baglam&, const std::string&, int) override { std::abort(); }
  Sonuclu<model::Sonuc> TumunuSil(const Baglam&, const std::string&, int) override { std::abort(); }
  Sonuclu<model::Sonuc> UrunGonder(const Baglam&, const std::string&, int, const model::UrunListesi& u) override {
    ++gonderim;
    return model::Sonuc{true, "", static_cast<int>(u.size())};
  }
};

double medyan(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms(Saat::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void hata(const std::string& ne) {
  std::fprintf(stderr, "teslim-bench: %s\n", ne.c_str());
  std::exit(1);
}

// One router call answered the way a connection answers it.
http::HttpYanit yanit(const http::Yonlendirici& r, http::HttpIstek istek) {
  auto y = r(istek);
  if (auto* h = std::get_if<http::HttpYanit>(&y)) return *h;
  if (auto* s = std::get_if<http::SonrakiYanit>(&y)) return http::test::sonrakiYaniti(*s);
  return std::get<http::ErtelenmisIs>(y)(Baglam());
}

http::HttpIstek gonderim(const std::string& govde, bool eszamansiz) {
  http::HttpIstek i{"POST", "/v1/terazi/urunler", govde};
  if (eszamansiz) i.prefer = "respond-async";
  return i;
}

// The 202, or the validation's deferred work (not run); its time in ms.
double kabulSuresi(const http::Yonlendirici& r, const std::string& govde, bool eszamansiz) {
  http::HttpIstek istek = gonderim(govde, eszamansiz);
  const auto bas = Saat::now();
  auto y = r(istek);
  bool beklenen = false;
  if (eszamansiz) {
    beklenen = std::holds_alternative<http::SonrakiYanit>(y) &&
               http::test::sonrakiYaniti(std::get<http::SonrakiYanit>(y)).durum == 202;
  } else {
    beklenen = std::holds_alternative<http::ErtelenmisIs>(y);
  }
  const double sure = ms(Saat::now() - bas);
  if (!beklenen) hata("unexpected answer");
  return sure;
}

std::uintmax_t boy(const fs::path& p) {
  std::error_code ec;
  const auto b = fs::file_size(p, ec);
  return ec ? 0 : b;
}

std::uintmax_t dosyalar(const fs::path& depo) {
  return boy(depo) + boy(fs::path(depo).concat("-wal")) + boy(fs::path(depo).replace_extension(teslim::kNumaraUzantisi));
}

// A fresh folder under the temporary folder, gone at the end.
class Klasor {
 public:
  explicit Klasor(std::string_view ad)
      : yol_(fs::temp_directory_path() / fmt::format("varnik-teslim-bench-{}-{}", ::getpid(), ad)) {
    fs::remove_all(yol_);
    fs::create_directories(yol_);
  }
  ~Klasor() {
    std::error_code ec;
    fs::remove_all(yol_, ec);
  }
  fs::path depo() const { return yol_ / teslim::kDepoDosyasi; }
  fs::path yol() const { return yol_; }

 private:
  fs::path yol_;
};

teslim::TeslimciAyarlari ayarlar(const Klasor& k) {
  teslim::TeslimciAyarlari a;
  a.depo.yol = k.depo();
  a.depo.enCokBekleyen = 100000;
  return a;
}

// The reference: a bare loop of the same rows, one commit per job, of the same durability.
class CiplakDongu {
 public:
  explicit CiplakDongu(const fs::path& yol) {
    auto v = teslim::Vt::ac(yol, true);
    if (!v) hata(v.error().metin());
    vt_ = std::move(*v);
    if (auto d = vt_.yurut("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
                           "CREATE TABLE isler(no INTEGER PRIMARY KEY, ip TEXT, port INTEGER, kabul INTEGER); "
                           "CREATE TABLE govdeler(no INTEGER PRIMARY KEY, govde BLOB)");
        !d)
      hata(d.error().metin());
  }
  void yaz(std::string_view govde) {
    auto islem = teslim::VtIslem::basla(vt_);
    if (!islem) hata(islem.error().metin());
    auto s = vt_.hazirla("INSERT INTO isler(ip, port, kabul) VALUES ('127.0.0.1', 4001, 1800000000000)");
    if (!s || !s->calistir()) hata("bare insert");
    const auto no = vt_.sonEklenen();
    auto g = vt_.hazirla("INSERT INTO govdeler(no, govde) VALUES (?1, zeroblob(?2))");
    if (!g || !g->bagla(1, no).bagla(2, static_cast<std::int64_t>(govde.size())).calistir()) hata("bare insert");
    if (auto d = vt_.baytYaz("govdeler", "govde", no, govde); !d) hata(d.error().metin());
    if (auto d = islem->onayla(); !d) hata(d.error().metin());
  }

 private:
  teslim::Vt vt_;
};

double ciplakHiz(const std::string& govde, int sayi) {
  Klasor k("ciplak");
  CiplakDongu dongu(k.depo());
  const auto bas = Saat::now();
  for (int i = 0; i < sayi; ++i) dongu.yaz(govde);
  return sayi / std::chrono::duration<double>(Saat::now() - bas).count();
}

double kabulHizi(const http::Yonlendirici& r, const std::string& govde, int istemci, int herBiri) {
  std::atomic<bool> kotu{false};
  const auto bas = Saat::now();
  {
    std::vector<std::jthread> iplikler;
    for (int i = 0; i < istemci; ++i) {
      iplikler.emplace_back([&] {
        for (int j = 0; j < herBiri; ++j) {
          if (yanit(r, gonderim(govde, true)).durum != 202) kotu = true;
        }
      });
    }
  }
  if (kotu) hata("an accept was not answered 202");
  return istemci * herBiri / std::chrono::duration<double>(Saat::now() - bas).count();
}

double durumHizi(const http::Yonlendirici& r, std::chrono::milliseconds sure) {
  std::atomic<long> sayi{0};
  const auto son = Saat::now() + sure;
  {
    std::vector<std::jthread> iplikler;
    for (int i = 0; i < 4; ++i) {
      iplikler.emplace_back([&] {
        while (Saat::now() < son) {
          if (yanit(r, http::HttpIstek{"GET", "/v1/durum", {}}).durum != 200) hata("status not 200");
          ++sayi;
        }
      });
    }
  }
  return sayi.load() / std::chrono::duration<double>(sure).count();
}

void bekleyeneKadarDoldur(const http::Yonlendirici& r, const std::string& govde, teslim::Teslimci& t,
                          std::int64_t hedef) {
  while (t.ozet().bekleyen.value_or(0) < hedef) {
    const auto kalan = hedef - t.ozet().bekleyen.value_or(0);
    (void)kabulHizi(r, govde, 16, static_cast<int>(std::max<std::int64_t>(1, kalan / 16)));
  }
}

// Polls until nothing waits; a run in which the jobs do not get through ends with an
// error rather than hanging.
void hepsiTeslimEdilene(teslim::Teslimci& teslimci, std::chrono::milliseconds aralik) {
  const auto son = Saat::now() + std::chrono::minutes(2);
  while (teslimci.ozet().bekleyen.value_or(1) > 0) {
    if (Saat::now() >= son) hata("the stored jobs were not delivered within two minutes");
    std::this_thread::sleep_for(aralik);
  }
}

std::string x(double oran) { return fmt::format("{:.2f}x", oran); }

int calistir(bool kisa, int teraziPortu) {
  HemenBitenIstemci istemci;
  const Govde kucuk = urunGovdesi(3);

  // --- the 202 against validation, and against validation plus a bare commit ---
  {
    Klasor k("kabul");
    teslim::Teslimci teslimci(ayarlar(k), istemci);  // no worker: nothing is delivered
    const http::Yonlendirici router = api::NewHandler(istemci, {}, {}, &teslimci);
    struct Olcu {
      const char* ad;
      Govde govde;
      int tekrar;
    };
    const Olcu olculer[] = {
        {"1k products", urunGovdesi(1'000), kisa ? 5 : 31},
        {"32 MiB", sinirdakiGovde(kGovdeSiniri), kisa ? 2 : 5},
    };
    Klasor c("ciplak-buyuk");
    CiplakDongu ciplak(c.depo());
    for (const auto& o : olculer) {
      std::vector<double> es, as, cs;
      for (int i = 0; i < o.tekrar; ++i) {
        es.push_back(kabulSuresi(router, o.govde.metin, false));
        as.push_back(kabulSuresi(router, o.govde.metin, true));
        const auto bas = Saat::now();
        ciplak.yaz(o.govde.metin);
        cs.push_back(ms(Saat::now() - bas));
      }
      satirYaz(fmt::format("delivery: 202 / validation answer, {}", o.ad),
               fmt::format("{} ({:.1f} ms / {:.1f} ms)", x(medyan(as) / medyan(es)), medyan(as), medyan(es)), "-", "-");
      const double oran = medyan(as) / (medyan(es) + medyan(cs));
      const bool hedefli = std::string_view(o.ad) == "32 MiB";
      satirYaz(fmt::format("  202 / (validation + bare commit of the bytes), {}", o.ad),
               fmt::format("{} (bare commit {:.1f} ms)", x(oran), medyan(cs)), hedefli ? "<= 1.2x" : "-",
               hedefli ? durumu(oran <= 1.2) : "-");
    }
  }

  // --- accepts per second against the bare loop ---
  {
    const int sayi = kisa ? 200 : 1600;
    double enIyiCiplak = 0;
    for (int i = 0; i < (kisa ? 1 : 2); ++i) enIyiCiplak = std::max(enIyiCiplak, ciplakHiz(kucuk.metin, sayi));
    satirYaz("delivery: bare SQLite loop, one commit per job (WAL, FULL): jobs/s", fmt::format("{:.0f}", enIyiCiplak),
             "-", "-");
    for (const int istemciSayisi : {1, 4, 16}) {
      Klasor k(fmt::format("hiz-{}", istemciSayisi));
      teslim::Teslimci teslimci(ayarlar(k), istemci);
      const http::Yonlendirici router = api::NewHandler(istemci, {}, {}, &teslimci);
      const double hiz = kabulHizi(router, kucuk.metin, istemciSayisi, sayi / istemciSayisi);
      const double oran = hiz / enIyiCiplak;
      satirYaz(fmt::format("  accepts at {} client{}: jobs/s (/ bare loop)", istemciSayisi,
                           istemciSayisi == 1 ? "" : "s"),
               fmt::format("{:.0f} ({})", hiz, x(oran)), istemciSayisi == 16 ? ">= 0.8x" : "-",
               istemciSayisi == 16 ? durumu(oran >= 0.8) : "-");
    }
  }

  // --- an accept and the status, with 200 and 6,000 jobs waiting ---
  {
    Klasor k("derinlik");
    teslim::Teslimci teslimci(ayarlar(k), istemci);
    const http::Yonlendirici router = api::NewHandler(istemci, {}, {}, &teslimci);
    const auto durumSuresi = std::chrono::milliseconds(kisa ? 200 : 1000);
    const double durumBos = durumHizi(router, durumSuresi);
    auto tekKabul = [&] {
      std::vector<double> v;
      for (int i = 0; i < (kisa ? 30 : 200); ++i) v.push_back(kabulSuresi(router, kucuk.metin, true));
      return medyan(v);
    };
    bekleyeneKadarDoldur(router, kucuk.metin, teslimci, 200);
    const double az = tekKabul();
    bekleyeneKadarDoldur(router, kucuk.metin, teslimci, 6000);
    const double cok = tekKabul();
    const double durumDolu = durumHizi(router, durumSuresi);
    satirYaz("delivery: one accept at 6,000 waiting / at 200", fmt::format("{} ({:.2f} ms / {:.2f} ms)", x(cok / az), cok, az),
             "<= 1.5x", durumu(cok / az <= 1.5));
    satirYaz("delivery: GET /v1/durum at 6,000 waiting / none (4 threads)",
             fmt::format("{} ({:.0f} / {:.0f} req/s)", x(durumDolu / durumBos), durumDolu, durumBos), ">= 0.5x",
             durumu(durumDolu / durumBos >= 0.5));
  }

  // --- a drain against the same sends made synchronously, through the real client ---
  if (teraziPortu > 0) {
    if (auto y = sdl::Load(); !y) hata(y.error().metin());
    const auto client = sdl::Client::NewClient(sdl::sistemKutuphanesi());
    if (auto s = client->Start(); !s) hata(s.error().metin());
    // The bodies' scale is the simulator.
    const std::string hedefli = urunGovdesi(3, "127.0.0.1", teraziPortu).metin;
    const int sayi = kisa ? 200 : 1000;
    constexpr int kTur = 4;  // the two alternate, so a noisy neighbour slows both alike
    // Without deliveries: the synchronous send as it always was.
    const http::Yonlendirici esRouter = api::NewHandler(*client, {}, {}, nullptr);
    double es = 0, bosaltma = 0;
    for (int tur = 0; tur < kTur; ++tur) {
      // Each timed part begins on a settled disk: what the part before it left to write
      // back (the accepts' flushed commits) is not counted against either.
      ::sync();
      auto bas = Saat::now();
      for (int i = 0; i < sayi / kTur; ++i) {
        if (yanit(esRouter, gonderim(hedefli, false)).durum != 200) hata("a synchronous send failed");
      }
      es += ms(Saat::now() - bas);
      Klasor k(fmt::format("bosaltma-{}", tur));
      teslim::Teslimci teslimci(ayarlar(k), *client);
      const http::Yonlendirici router = api::NewHandler(*client, {}, {}, &teslimci);
      for (int i = 0; i < sayi / kTur; ++i) {
        if (yanit(router, gonderim(hedefli, true)).durum != 202) hata("an accept failed");
      }
      ::sync();
      bas = Saat::now();
      // The worker tries each job at once: nothing else waits for the library.
      teslimci.baslat();
      hepsiTeslimEdilene(teslimci, std::chrono::milliseconds(1));
      bosaltma += ms(Saat::now() - bas);
      teslimci.durdur();
    }
    client->Close();
    satirYaz(fmt::format("delivery: drain of {} stored / {} synchronous sends (terazi-sim)", sayi, sayi),
             fmt::format("{} ({:.0f} ms / {:.0f} ms)", x(bosaltma / es), bosaltma, es), "<= 1.2x",
             durumu(bosaltma / es <= 1.2));
  } else {
    satirYaz("delivery: drain / synchronous sends", "no --terazi", "<= 1.2x", "missed");
  }

  // --- the files after five large bodies were delivered ---
  {
    Klasor k("boyut");
    // The scale is the fake client, which no connection reaches: it is on for the probe.
    teslim::TeslimciAyarlari a = ayarlar(k);
    a.yokla = [](const std::string&, int) -> Durum { return {}; };
    teslim::Teslimci teslimci(std::move(a), istemci);
    const http::Yonlendirici router = api::NewHandler(istemci, {}, {}, &teslimci);
    teslimci.baslat();
    const Govde buyuk = sinirdakiGovde(12u << 20);
    std::uintmax_t enBuyuk = 0;
    for (int i = 0; i < 5; ++i) {
      if (yanit(router, gonderim(buyuk.metin, true)).durum != 202) hata("a large accept failed");
      enBuyuk = std::max(enBuyuk, dosyalar(k.depo()));
      hepsiTeslimEdilene(teslimci, std::chrono::milliseconds(5));
    }
    teslimci.durdur();
    // The room is given back on the store's thread after the last end: a request there
    // comes after it.
    (void)yanit(router, http::HttpIstek{"GET", "/v1/isler", {}});
    const double mib = static_cast<double>(dosyalar(k.depo())) / (1 << 20);
    satirYaz("delivery: files after five ~12 MiB bodies were delivered (MiB)",
             fmt::format("{:.1f} (largest on the way {:.1f})", mib, static_cast<double>(enBuyuk) / (1 << 20)),
             "<= 32", durumu(mib <= 32));
  }
  return 0;
}

}  // namespace
}  // namespace varnik::bench

int main(int argc, char** argv) {
  bool kisa = false;
  int terazi = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--kisa") {
      kisa = true;
    } else if (a == "--terazi" && i + 1 < argc) {
      terazi = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "kullanım: teslim-bench [--kisa] [--terazi PORT]\n");
      return 2;
    }
  }
  return varnik::bench::calistir(kisa, terazi);
}
