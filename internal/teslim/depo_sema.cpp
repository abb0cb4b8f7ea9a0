#include "internal/teslim/depo_sema.hpp"

#include <fmt/format.h>

#include <string>

#include "internal/ortak/log.hpp"
#include "internal/teslim/ayna.hpp"
#include "internal/teslim/depo_sql.hpp"

namespace varnik::teslim {
namespace {

// How far the log may stay beyond its size after a checkpoint.
constexpr const char* kGunlukSiniri = "PRAGMA journal_size_limit = 4194304";

}  // namespace

Durum semayiHazirla(Vt& v, std::string_view yol, bool& bozuk) {
  // Reading the version reads the file's header: a file that is no database says so
  // here, before anything could be written to it.
  auto bulunan = tekDeger(v, "PRAGMA user_version");
  if (!bulunan) return hataDon(bulunan.error());
  if (*bulunan > sql::kSemaSurumu) {
    bozuk = true;
    return hataDon(fmt::format("dosyanın şema sürümü {}, bu program en çok {} tanır", *bulunan, sql::kSemaSurumu));
  }
  if (*bulunan > 0) {
    auto denetim = tekMetin(v, "PRAGMA quick_check(1)");
    if (!denetim) return hataDon(denetim.error());
    if (*denetim != "ok") {
      bozuk = true;
      // SQLite's report runs over several lines ("*** in database main ***", then the
      // page): one line of the log, and one text of an answer, hold all of it.
      std::string ayrinti = *denetim;
      for (char& c : ayrinti)
        if (c == '\n' || c == '\r') c = ' ';
      return hataDon(fmt::format("dosya bozuk: {}", ayrinti));
    }
  } else {
    // Version 0 is a new file, or one that is not ours: only an empty one is taken.
    auto tablolar = tekDeger(v, "SELECT count(*) FROM sqlite_schema");
    if (!tablolar) return hataDon(tablolar.error());
    if (*tablolar != 0) {
      bozuk = true;
      return hataDon("dosya bu programın deposu değil");
    }
    // Only before the first table: freed pages can then be given back bit by bit.
    if (auto d = v.yurut("PRAGMA auto_vacuum = INCREMENTAL"); !d) return d;
  }
  // One bridge per store: the lock is held for the connection's life, so a second
  // program on the same folder finds it busy instead of delivering the same jobs.
  if (auto d = v.yurut("PRAGMA locking_mode = EXCLUSIVE"); !d) return d;
  auto kip = tekMetin(v, "PRAGMA journal_mode = WAL");
  if (!kip) return hataDon(kip.error());
  if (*kip != "wal") return hataDon("WAL günlüğüne geçilemedi");
  if (auto d = v.diskiBekle(true); !d) return d;
  if (auto d = v.yurut(kGunlukSiniri); !d) return d;
  // The store's rows are read once each and its bodies pass through in one piece: a
  // small page cache keeps a large body's commit from adding megabytes to the 32-bit peak.
  if (auto d = v.yurut("PRAGMA cache_size = -256"); !d) return d;
  if (*bulunan == 0) {
    auto islem = VtIslem::basla(v);
    if (!islem) return hataDon(islem.error());
    if (auto d = v.yurut(std::string(sql::kTablolar).c_str()); !d) return d;
    if (auto d = v.yurut(std::string(sql::kListeDizinleri).c_str()); !d) return d;
    if (auto d = v.yurut(std::string(sql::kUcuncuSurum).c_str()); !d) return d;
    if (auto d = v.yurut(kAynaSemasi); !d) return d;
    if (auto d = v.yurut(fmt::format("PRAGMA user_version = {}", sql::kSemaSurumu).c_str()); !d) return d;
    return islem->onayla();
  }
  if (*bulunan < sql::kSemaSurumu) {
    // A store of an earlier version, every job kept: from the first, its free pages are
    // given back from now on (which needs the file rewritten once) and its lists get
    // their indexes; from the second, its jobs get the columns of a send of only the
    // changed products, and the store the record of the scales.
    if (*bulunan == 1) {
      if (auto d = v.yurut("PRAGMA auto_vacuum = INCREMENTAL; VACUUM"); !d) return d;
    }
    auto islem = VtIslem::basla(v);
    if (!islem) return hataDon(islem.error());
    if (*bulunan == 1) {
      if (auto d = v.yurut(std::string(sql::kListeDizinleri).c_str()); !d) return d;
    }
    if (auto d = v.yurut(std::string(sql::kUcuncuSurum).c_str()); !d) return d;
    if (auto d = v.yurut(kAynaSemasi); !d) return d;
    if (auto d = v.yurut(fmt::format("PRAGMA user_version = {}", sql::kSemaSurumu).c_str()); !d) return d;
    if (auto d = islem->onayla(); !d) return d;
    loglaf("teslim deposu yeni sürümüne çevrildi: {}", yol);
    return {};
  }
  // Taking the write lock now, so a second program is refused at once.
  auto islem = VtIslem::basla(v);
  if (!islem) return hataDon(islem.error());
  return islem->onayla();
}

Durum ozetiKur(Vt& v, DepoOzeti& ozet) {
  ozet.temizle();
  auto s = v.hazirla(
      "SELECT no, ip, port, durum, kabul, coalesce(sonrakiDeneme, kabul), omurSonu, govdeBoyu FROM isler "
      "WHERE durum IN (0, 1) ORDER BY no");
  if (!s) return hataDon(s.error());
  if (auto d = herSatir(*s, [&](const Ifade& i) {
        ozet.ekle(DepoOzeti::Bekleyen{i.tamsayi(0), i.metin(1), static_cast<int>(i.tamsayi(2)),
                                       static_cast<model::TeslimDurumu>(i.tamsayi(3)), i.tamsayi(4), i.tamsayi(5),
                                       i.tamsayi(6), i.tamsayi(7)});
      });
      !d)
    return d;
  auto b = v.hazirla("SELECT ip, port, count(*) FROM isler WHERE durum = 3 GROUP BY ip, port");
  if (!b) return hataDon(b.error());
  if (auto d = herSatir(*b, [&](const Ifade& i) {
        ozet.basarisizlarVar(i.metin(0), static_cast<int>(i.tamsayi(1)), i.tamsayi(2));
      });
      !d)
    return d;
  auto m = v.hazirla(sql::kSonMesaj);
  if (!m) return hataDon(m.error());
  for (const auto& [ip, port] : ozet.teraziler()) {
    std::string mesaj;
    auto r = tekSatir(m->bagla(1, std::string_view(ip)).bagla(2, std::int64_t{port}),
                      [&](const Ifade& i) { mesaj = i.metin(0); });
    if (!r) return hataDon(r.error());
    ozet.mesajiKoy(ip, port, std::move(mesaj));
  }
  return {};
}

}  // namespace varnik::teslim
