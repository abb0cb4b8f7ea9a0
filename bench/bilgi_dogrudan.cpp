// Information queries straight through the scale client and the stand-in library, one
// after another, with no HTTP in front: what one query costs the bridge's scale link, and
// how much of that the scale's own work is.
//   bilgi-dogrudan --port P [--tekrar N]
//   -> "istek=N basarisiz=N islem_us=X gorev_us=Y"
// islem_us: one BilgiAl, from the call to its return (temporary file, task, wait for the
// completion, reading the answer); gorev_us: from SDL_Agent_Connect to the library's
// completion callback. Means over N queries, after a few to warm up.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/olcen_kutuphane.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"

int main(int argc, char** argv) {
  using namespace varnik;
  int port = 0;
  long tekrar = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view ad = argv[i];
    if (ad == "--port") port = std::atoi(argv[i + 1]);
    else if (ad == "--tekrar") tekrar = std::atol(argv[i + 1]);
  }
  if (port <= 0 || port > 65535 || tekrar <= 0) {
    std::fprintf(stderr, "kullanım: bilgi-dogrudan --port P [--tekrar N]\n");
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
  long basarisiz = 0;
  auto sorgula = [&] {
    const auto b = client->BilgiAl(Baglam::sureli(Baglam(), std::chrono::seconds(10)), "127.0.0.1", port);
    if (!b || !b->Basarili) ++basarisiz;
  };
  for (int i = 0; i < 20; ++i) sorgula();
  basarisiz = 0;
  const auto gorevOnce = kutuphane.toplamGorevSuresi();
  const auto sayiOnce = kutuphane.gorevSayisi();

  const auto bas = std::chrono::steady_clock::now();
  for (long i = 0; i < tekrar; ++i) sorgula();
  const auto sure = std::chrono::steady_clock::now() - bas;

  const auto gorevler = kutuphane.gorevSayisi() - sayiOnce;
  const double islemUs = std::chrono::duration<double, std::micro>(sure).count() / static_cast<double>(tekrar);
  const double gorevUs = gorevler == 0 ? 0.0
                                       : std::chrono::duration<double, std::micro>(kutuphane.toplamGorevSuresi() - gorevOnce).count() /
                                             static_cast<double>(gorevler);
  client->Close();
  std::printf("istek=%ld basarisiz=%ld islem_us=%.1f gorev_us=%.1f\n", tekrar, basarisiz, islemUs, gorevUs);
  return basarisiz == 0 ? 0 : 1;
}
