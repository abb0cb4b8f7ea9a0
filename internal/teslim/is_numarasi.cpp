#include "internal/teslim/is_numarasi.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace varnik::teslim {
namespace {

// One write of the mark per this many numbers; a start skips at most as many.
constexpr std::int64_t kBlok = 1000;

}  // namespace

IsNumaralari::IsNumaralari(const std::filesystem::path& depoYolu) : yol_(depoYolu) {
  yol_.replace_extension(kNumaraUzantisi);
}

Durum IsNumaralari::ac(std::int64_t depodakiEnBuyuk) {
  bozuk_ = false;
  if (!vt_) {
    auto v = Vt::ac(yol_, true);
    if (!v) return hataDon(v.error());
    auto hazirla = [&]() -> Durum {
      // Its own journal, flushed at every write: the mark never depends on the store's log.
      if (auto d = v->yurut("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = DELETE; "
                            "PRAGMA synchronous = FULL; "
                            "CREATE TABLE IF NOT EXISTS isaret(no INTEGER PRIMARY KEY, deger INTEGER NOT NULL)");
          !d)
        return d;
      auto yaz = v->hazirla("INSERT OR REPLACE INTO isaret(no, deger) VALUES (1, ?1)");
      if (!yaz) return hataDon(yaz.error());
      yaz_ = std::move(*yaz);
      return {};
    };
    if (auto d = hazirla(); !d) {
      const int kod = v->sonHataKodu();
      bozuk_ = kod == SQLITE_CORRUPT || kod == SQLITE_NOTADB;
      return hataDon(Hata::sar(yol_.filename().string(), d.error()));
    }
    vt_ = std::move(*v);
  }
  auto oku = vt_.hazirla("SELECT coalesce(max(deger), 0) FROM isaret");
  if (!oku) return hataDon(oku.error());
  auto r = oku->adim();
  if (!r) {
    const int kod = vt_.sonHataKodu();
    bozuk_ = kod == SQLITE_CORRUPT || kod == SQLITE_NOTADB;
    return hataDon(Hata::sar(yol_.filename().string(), r.error()));
  }
  const std::int64_t isaret = *r ? oku->tamsayi(0) : 0;
  oku->sifirla();
  // Whatever was reserved before may have been given: nothing up to the mark comes again.
  son_ = std::max({son_, depodakiEnBuyuk, isaret});
  ayrilan_ = son_;
  return {};
}

Durum IsNumaralari::ayir(std::int64_t n) {
  if (son_ + n <= ayrilan_) return {};
  const std::int64_t yeni = son_ + n + kBlok;
  if (auto d = isaretiYaz(yeni); !d) return d;
  ayrilan_ = yeni;
  return {};
}

void IsNumaralari::kullanildi(std::int64_t no) { son_ = std::max(son_, no); }

Durum IsNumaralari::isaretiYaz(std::int64_t deger) {
  if (!vt_) return hataDon("numara dosyası açık değil");
  if (auto d = yaz_.bagla(1, deger).calistir(); !d) return hataDon(Hata::sar(yol_.filename().string(), d.error()));
  return {};
}

}  // namespace varnik::teslim
