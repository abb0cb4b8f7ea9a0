#include "sim/sdlsync/cagri_kaydi.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace varnik::sim {

void cagriyiKaydet(const Ayarlar& ayar, std::string_view ad, std::initializer_list<Kelime> kelimeler) {
  auto yol = ayar.cagriKaydi();
  if (!yol) return;
  std::string satir(ad);
  for (Kelime k : kelimeler) {
    satir += ' ';
    satir += std::to_string(k);
  }
  satir += '\n';

  static std::mutex mu;
  std::lock_guard kilit(mu);
  // Opened per line, so a test can read or remove the log at any time.
  std::FILE* f = std::fopen(yol->c_str(), "ab");
  if (f == nullptr) return;
  std::fwrite(satir.data(), 1, satir.size(), f);
  std::fclose(f);
}

}  // namespace varnik::sim
