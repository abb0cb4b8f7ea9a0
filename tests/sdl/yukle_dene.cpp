// Probe for the binding's load tests: binds the library from its own folder twice and
// prints both outcomes, one per line. Arguments:
//   yerlestir  between the two Loads, renames hazir.dll (in the working folder) to
//              SDLSYNC.dll, as if the file were put in place later;
//   cagir      after a successful load, calls every export many times with varying
//              words and checks results and last-error numbers against the stand-in
//              library's rule, then runs one task whose callback comes at once.
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "internal/sdl/dll.hpp"
#include "internal/sdl/geri_cagirma.hpp"
#include "tests/sdl/fixtures/karistir.h"

namespace varnik::sdl {

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime a4, Kelime a5) {
  const auto* kayit = reinterpret_cast<const rawTask*>(pTask);
  std::printf("onTask %lu %lu %ld %ld %lu %lu\n", static_cast<unsigned long>(connID),
              static_cast<unsigned long>(state), static_cast<long>(kayit ? kayit->TaskError : -1),
              static_cast<long>(kayit ? kayit->SysErrorCode : -1), static_cast<unsigned long>(a4),
              static_cast<unsigned long>(a5));
  return 99;  // the entry must answer 0 to the library whatever this says
}

}  // namespace varnik::sdl

namespace {

using namespace varnik::sdl;

// Argument counts of the exports, in binding order.
constexpr std::array<int, kIslevSayisi> kArgumanSayisi = {0, 1, 3, 1, 2, 3, 3, 1, 7, 1, 1, 3, 1, 1, 1, 2, 2, 1};
constexpr auto kSonHatayaDokunmayan = Islev::HasStarted;

Cagri cagirN(Kutuphane& k, Islev f, const std::array<Kelime, 7>& a, int n) {
  switch (n) {
    case 0: return k.cagir(f, {});
    case 1: return k.cagir(f, {a[0]});
    case 2: return k.cagir(f, {a[0], a[1]});
    case 3: return k.cagir(f, {a[0], a[1], a[2]});
    default: return k.cagir(f, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
  }
}

void yaz(const char* ad, const varnik::Durum& d) {
  std::printf("%s: %s\n", ad, d ? "tamam" : d.error().metin().c_str());
}

// Calls with varying words; a stack left unbalanced by one convention or the other
// would crash or corrupt the results long before the end.
void hepsiniCagir(Kutuphane& k) {
  int dogru = 0;
  for (Kelime tur = 0; tur < 2000; ++tur) {
    for (std::size_t i = 0; i < kIslevSayisi; ++i) {
      const auto f = static_cast<Islev>(i);
      if (f == Islev::CreateTask) continue;  // its sixth word would be taken for a callback
      std::array<Kelime, 7> a{};
      for (std::size_t j = 0; j < a.size(); ++j) a[j] = tur * 7919 + i * 104729 + j * 31 + 1;
      const int n = kArgumanSayisi[i];
      const Cagri c = cagirN(k, f, a, n);
      const auto beklenen = sahteKaristir(static_cast<std::uint32_t>(i + 1), a.data(), n);
      const auto beklenenHata = f == kSonHatayaDokunmayan ? 0 : sahteSonHata(beklenen);
      if (static_cast<std::uint32_t>(c.sonuc) != beklenen || c.sonHata != beklenenHata) {
        std::printf("cagri: yanlış %s tur %lu: sonuç %lu/%lu, son hata %lu/%lu\n", kDisaAktarimAdlari[i],
                    static_cast<unsigned long>(tur), static_cast<unsigned long>(c.sonuc),
                    static_cast<unsigned long>(beklenen), static_cast<unsigned long>(c.sonHata),
                    static_cast<unsigned long>(beklenenHata));
        return;
      }
      ++dogru;
    }
  }
  std::printf("cagri: tamam %d\n", dogru);

  const char yol[] = "C:\\gecici\\bilgi.txt";
  const char adres[] = "127.0.0.1";
  const Cagri c = k.cagir(Islev::CreateTask, {61, reinterpret_cast<Kelime>(yol), reinterpret_cast<Kelime>(adres),
                                              8080, 0, k.geriCagirma(), 1});
  std::printf("task: döndü %s\n", c.sonHata != 0 ? "hatalı" : "hatasız");
}

}  // namespace

int main(int argc, char** argv) {
  bool yerlestir = false, cagir = false;
  for (int i = 1; i < argc; ++i) {
    yerlestir |= std::strcmp(argv[i], "yerlestir") == 0;
    cagir |= std::strcmp(argv[i], "cagir") == 0;
  }
  Kutuphane& k = sistemKutuphanesi();
  const auto ilk = Load();
  yaz("yukle1", ilk);
  if (yerlestir) {
    std::error_code e;
    std::filesystem::rename("hazir.dll", "SDLSYNC.dll", e);
    std::printf("yerlestir: %s\n", e ? e.message().c_str() : "tamam");
  }
  yaz("yukle2", k.yukle());
  std::printf("geri: %s\n", k.geriCagirma() != 0 ? "var" : "yok");
  if (!ilk) {
    const Cagri c = k.cagir(Islev::CreateAgent, {});
    std::printf("bagsiz: %lu %s\n", static_cast<unsigned long>(c.sonuc), c.sonHata != 0 ? "hata" : "yok");
  } else if (cagir) {
    hepsiniCagir(k);
  }
  return 0;
}
