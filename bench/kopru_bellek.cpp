// The bridge's own memory for one send: reads a body from a file as the server would hold
// it, runs the router and the deferred send through a library that keeps no product in
// memory (so only the bridge's copies count), and prints the process's resident size
// before the body arrived and its peak afterwards, in KiB, with the body's length:
//   kopru-bellek GOVDE_DOSYASI  ->  "govde_bayt=N bos_kb=N tepe_kb=N durum=N"
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bench/akan_paket_kutuphanesi.hpp"
#include "bench/hemen_biten_kutuphane.hpp"
#include "internal/api/handler.hpp"
#include "internal/sdl/client.hpp"

namespace {

std::optional<long> durumSatiri(const char* ad) {
  std::ifstream f("/proc/self/status");
  std::string satir;
  while (std::getline(f, satir)) {
    if (satir.rfind(ad, 0) == 0) return std::stol(satir.substr(satir.find(':') + 1));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnik;
  if (argc != 2) {
    std::fprintf(stderr, "kullanım: kopru-bellek GOVDE_DOSYASI\n");
    return 2;
  }
  bench::AkanPaketKutuphanesi akan;
  bench::HemenBitenKutuphane kutuphane(akan);
  const auto client = sdl::Client::NewClient(kutuphane);
  const http::Yonlendirici yonlendirici = api::NewHandler(*client);

  const auto bos = durumSatiri("VmRSS:");
  http::HttpIstek istek;
  istek.yontem = "POST";
  istek.hedef = "/v1/terazi/urunler";
  {
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "okunamadı: %s\n", argv[1]);
      return 1;
    }
    // Read into one buffer of the body's size, as the server does with Content-Length.
    f.seekg(0, std::ios::end);
    istek.govde.resize(static_cast<std::size_t>(f.tellg()));
    f.seekg(0);
    if (!f.read(istek.govde.data(), static_cast<std::streamsize>(istek.govde.size()))) return 1;
  }
  const std::size_t bayt = istek.govde.size();

  unsigned durum = 0;
  {
    auto yon = yonlendirici(istek);
    if (auto* yanit = std::get_if<http::HttpYanit>(&yon)) {
      durum = yanit->durum;
    } else {
      durum = std::get<http::ErtelenmisIs>(yon)(Baglam()).durum;
    }
  }
  const auto tepe = durumSatiri("VmHWM:");
  if (!bos || !tepe) return 1;
  std::printf("govde_bayt=%zu bos_kb=%ld tepe_kb=%ld durum=%u\n", bayt, *bos, *tepe, durum);
  return 0;
}
