// Information queries straight through the scale client and the stand-in library, one
// after another, with no HTTP in front: what one query costs the bridge's scale link, and
// how much of that the scale's own work is.
//   bilgi-dogrudan --port P [--tekrar N] [--iplikte] [--es-zamanli K]
//   -> "istek=N basarisiz=N islem_us=X gorev_us=Y"
// islem_us: one BilgiAl, from the call to its return (temporary file, task, wait for the
// completion, reading the answer); gorev_us: from SDL_Agent_Connect to the library's
// completion callback. Means over N queries, after a few to warm up. With --iplikte each
// query runs on a thread of its own, started and joined around it, as the HTTP server
// runs deferred work. With --es-zamanli K, K threads query at once (N queries in all), as
// K connections through the server would: islem_us is then the wall time per query.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/olcen_kutuphane.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"

int main(int argc, char** argv) {
  using namespace varnik;
  int port = 0;
  long tekrar = 2000;
  bool iplikte = false;
  long esZamanli = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view ad = argv[i];
    if (ad == "--iplikte") iplikte = true;
    else if (ad == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (ad == "--tekrar" && i + 1 < argc) tekrar = std::atol(argv[++i]);
    else if (ad == "--es-zamanli" && i + 1 < argc) esZamanli = std::atol(argv[++i]);
  }
  if (port <= 0 || port > 65535 || tekrar <= 0 || esZamanli <= 0) {
    std::fprintf(stderr, "kullanım: bilgi-dogrudan --port P [--tekrar N] [--iplikte] [--es-zamanli K]\n");
    return 2;
  }
  if (auto y = sdl::Load(); !y) {
    std::fprintf(stderr, "SDLSYNC.dll yüklenemedi: %s\n", y.error().metin().c_str());
    return 1;
  }
  bench::OlcenKutuphane kutuphane(sdl::sistemKutuphanesi());
  const auto client = sdl::Client::NewClient(kutuphane);
  if (auto s = client->Start(); !s) {
    std::fprintf(stderr, "iletişim servisi başlatılamadı: %s\n", s.error().metin().c_str());
    return 1;
  }
  std::atomic<long> basarisiz = 0;
  auto sorgula = [&] {
    auto sorgu = [&] {
      const auto b = client->BilgiAl(Baglam::sureli(Baglam(), std::chrono::seconds(10)), "127.0.0.1", port);
      if (!b || !b->Basarili) ++basarisiz;
    };
    if (iplikte) {
      std::thread(sorgu).join();
    } else {
      sorgu();
    }
  };
  for (int i = 0; i < 20; ++i) sorgula();
  basarisiz = 0;
  const auto gorevOnce = kutuphane.toplamGorevSuresi();
  const auto sayiOnce = kutuphane.gorevSayisi();

  const auto bas = std::chrono::steady_clock::now();
  {
    std::atomic<long> kalan = tekrar;
    std::vector<std::jthread> iplikler;
    for (long k = 0; k < esZamanli; ++k) {
      iplikler.emplace_back([&] {
        while (kalan.fetch_sub(1) > 0) sorgula();
      });
    }
  }
  const auto sure = std::chrono::steady_clock::now() - bas;

  const auto gorevler = kutuphane.gorevSayisi() - sayiOnce;
  const double islemUs = std::chrono::duration<double, std::micro>(sure).count() / static_cast<double>(tekrar);
  const double gorevUs = gorevler == 0 ? 0.0
                                       : std::chrono::duration<double, std::micro>(kutuphane.toplamGorevSuresi() - gorevOnce).count() /
                                             static_cast<double>(gorevler);
  client->Close();
  std::printf("istek=%ld basarisiz=%ld islem_us=%.1f gorev_us=%.1f\n", tekrar, basarisiz.load(), islemUs, gorevUs);
  return basarisiz == 0 ? 0 : 1;
}
