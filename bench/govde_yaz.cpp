// Writes a send body to standard output, for the measurements that go through the real
// program: govde-yaz (--urun N | --bayt N) [--ip IP] [--port P] [--son-plu-bos]
// With --son-plu-bos the last product's PLU number is blank: the request is refused only
// after every product has been decoded and prepared, and never reaches the scale.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/govde.hpp"

int main(int argc, char** argv) {
  std::size_t urun = 0, bayt = 0;
  std::string ip = "127.0.0.1";
  int port = 4001;
  bool sonPluBos = false;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view ad = argv[i];
    if (ad == "--son-plu-bos") {
      sonPluBos = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "değer eksik: %s\n", argv[i]);
      return 2;
    }
    const char* deger = argv[i + 1];
    if (ad == "--urun") urun = std::strtoull(deger, nullptr, 10);
    else if (ad == "--bayt") bayt = std::strtoull(deger, nullptr, 10);
    else if (ad == "--ip") ip = deger;
    else if (ad == "--port") port = std::atoi(deger);
    else {
      std::fprintf(stderr, "bilinmeyen seçenek: %s\n", argv[i]);
      return 2;
    }
  }
  if ((urun == 0) == (bayt == 0)) {
    std::fprintf(stderr, "kullanım: govde-yaz (--urun N | --bayt N) [--ip IP] [--port P]\n");
    return 2;
  }
  varnik::bench::Govde g = urun ? varnik::bench::urunGovdesi(urun, ip, port)
                                : varnik::bench::sinirdakiGovde(bayt, ip, port);
  if (sonPluBos) {
    // Every product's PLU number is the first key of its object.
    const std::size_t yer = g.metin.rfind("{\"pluNo\":\"");
    const std::size_t bas = yer + std::string_view("{\"pluNo\":\"").size();
    const std::size_t son = g.metin.find('"', bas);
    g.metin.replace(bas, son - bas, std::string(son - bas, ' '));
  }
  if (std::fwrite(g.metin.data(), 1, g.metin.size(), stdout) != g.metin.size()) return 1;
  std::fprintf(stderr, "%zu ürün, %zu bayt\n", g.urunSayisi, g.metin.size());
  return 0;
}
