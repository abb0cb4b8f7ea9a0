#include "internal/teslim/depo.hpp"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "internal/ortak/sistem.hpp"

namespace varnik::teslim {
namespace {

using model::TeslimDurumu;
using model::TeslimIslemi;
using model::Zaman;

constexpr int kSemaSurumu = 1;

// The body lives in a table of its own: a row of the jobs' table stays one small record
// that the scans read without walking a body's overflow pages.
constexpr const char* kSema = R"sql(
CREATE TABLE isler(
  no INTEGER PRIMARY KEY AUTOINCREMENT,
  islem INTEGER NOT NULL,
  ip TEXT NOT NULL,
  port INTEGER NOT NULL,
  urunSayisi INTEGER,
  govdeBoyu INTEGER NOT NULL,
  govdeOzeti INTEGER NOT NULL,
  anahtar TEXT,
  durum INTEGER NOT NULL,
  kabul INTEGER NOT NULL,
  omurSonu INTEGER NOT NULL,
  denemeSayisi INTEGER NOT NULL DEFAULT 0,
  sonDeneme INTEGER,
  sonrakiDeneme INTEGER,
  bitis INTEGER,
  sonucDurum INTEGER,
  sonucMesaj TEXT,
  sonucSayi INTEGER);
CREATE TABLE govdeler(no INTEGER PRIMARY KEY, govde BLOB NOT NULL);
CREATE INDEX isler_bekleyen ON isler(ip, port, no) WHERE durum IN (0, 1);
CREATE INDEX isler_anahtar ON isler(anahtar) WHERE anahtar IS NOT NULL;
CREATE INDEX isler_bitis ON isler(bitis) WHERE bitis IS NOT NULL;
PRAGMA user_version = 1;
)sql";

std::int64_t ms(Zaman z) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(z.time_since_epoch()).count();
}
Zaman zaman(std::int64_t m) { return Zaman(std::chrono::duration_cast<Zaman::duration>(std::chrono::milliseconds(m))); }
std::optional<Zaman> zaman(std::optional<std::int64_t> m) {
  if (!m) return std::nullopt;
  return zaman(*m);
}

// FNV-1a over the body: tells a repeated request from another one under the same key
// after the body itself has gone with the job's end. The length is compared beside it.
std::int64_t ozetle(std::string_view govde) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : govde) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return static_cast<std::int64_t>(h);
}

Hata depoHatasi(const Hata& h) { return Hata::sar("teslim deposu", h); }

// A job behind the oldest undelivered one of its scale has no try of its own planned:
// its next try comes only after that one's end, so none is shown.
constexpr const char* kIsSutunlari =
    "no, islem, ip, port, urunSayisi, durum, kabul, denemeSayisi, sonDeneme, "
    "CASE WHEN no = (SELECT min(b.no) FROM isler b WHERE b.ip = isler.ip AND b.port = isler.port "
    "AND b.durum IN (0, 1)) THEN sonrakiDeneme END, bitis, sonucDurum, sonucMesaj, sonucSayi";

model::TeslimIsi isOku(const Ifade& s) {
  model::TeslimIsi is;
  is.isNo = isNoMetni(s.tamsayi(0));
  is.islem = s.tamsayi(1) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder;
  is.terazi = fmt::format("{}:{}", s.metin(2), s.tamsayi(3));
  is.urunSayisi = s.tamsayiYaDaBos(4);
  is.durum = static_cast<TeslimDurumu>(s.tamsayi(5));
  is.kabul = zaman(s.tamsayi(6));
  is.denemeSayisi = s.tamsayi(7);
  is.sonDeneme = zaman(s.tamsayiYaDaBos(8));
  if (is.durum == TeslimDurumu::Bekliyor) is.sonrakiDeneme = zaman(s.tamsayiYaDaBos(9));
  is.bitis = zaman(s.tamsayiYaDaBos(10));
  if (!s.bosMu(11) || !s.bosMu(12)) {
    model::TeslimSonucu sonuc;
    if (const auto d = s.tamsayiYaDaBos(11)) sonuc.durum = static_cast<unsigned>(*d);
    sonuc.hataMesaji = s.metin(12);
    sonuc.islenenKayitSayisi = s.tamsayiYaDaBos(13);
    is.sonuc = std::move(sonuc);
  }
  return is;
}

// A statement prepared, bound by `bagla` and run; its error wrapped as the store's.
template <class Bagla>
Durum yurut(Vt& vt, std::string_view sql, Bagla bagla) {
  auto s = vt.hazirla(sql);
  if (!s) return hataDon(depoHatasi(s.error()));
  bagla(*s);
  if (auto d = s->calistir(); !d) return hataDon(depoHatasi(d.error()));
  return {};
}

}  // namespace

std::string isNoMetni(std::int64_t no) { return fmt::format("{:012}", no); }

std::optional<std::int64_t> isNoCoz(std::string_view metin) {
  if (metin.empty() || metin.size() > 18) return std::nullopt;
  std::int64_t no = 0;
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), no);
  if (hata != std::errc() || son != metin.data() + metin.size() || no <= 0) return std::nullopt;
  for (char c : metin)
    if (c < '0' || c > '9') return std::nullopt;
  return no;
}

TeslimDeposu::TeslimDeposu(DepoAyarlari ayarlar) : ayarlar_(std::move(ayarlar)) {}

bool TeslimDeposu::acikMi() const {
  std::lock_guard k(mu_);
  return static_cast<bool>(vt_) || kaliciHata_.has_value();
}

Durum TeslimDeposu::baslangictaAc(Zaman simdi) {
  std::lock_guard k(mu_);
  std::error_code ec;
  if (!std::filesystem::exists(ayarlar_.yol, ec)) return {};
  auto v = vt(false);
  if (!v) return hataDon(v.error());
  // Jobs that were running when the program ended are tried again: at least once.
  if (auto d = yurut(**v, "UPDATE isler SET durum = 0, sonrakiDeneme = ?1 WHERE durum = 1",
                     [&](Ifade& s) { s.bagla(1, ms(simdi)); });
      !d)
    return d;
  return {};
}

Sonuclu<Vt*> TeslimDeposu::vt(bool olustur) {
  if (vt_) return &vt_;
  if (kaliciHata_) return hataDon(*kaliciHata_);
  std::error_code ec;
  const bool vardi = std::filesystem::exists(ayarlar_.yol, ec);
  if (!vardi && !olustur) return hataDon(depoHatasi(Hata("açık değil")));
  // Made through the system, so that a folder that cannot be written says why in the
  // system's words; an empty file is an empty database to SQLite.
  if (!vardi) {
    if (auto d = dosyaYoksaOlustur(ayarlar_.yol); !d) return hataDon(depoHatasi(d.error()));
  }
  auto acilan = Vt::ac(ayarlar_.yol, false);
  Durum d = acilan ? hazirla(*acilan, std::chrono::system_clock::now()) : Durum(hataDon(acilan.error()));
  if (!d) {
    Hata h = depoHatasi(d.error());
    // A file that exists is the operator's to look at; a new one may work next time
    // (a folder made writable, a disk with room again).
    if (vardi) kaliciHata_ = h;
    return hataDon(std::move(h));
  }
  vt_ = std::move(*acilan);
  return &vt_;
}

Durum TeslimDeposu::hazirla(Vt& v, Zaman simdi) {
  // Reading the version reads the file's header: a file that is no database says so here,
  // before anything could be written to it.
  auto surum = v.hazirla("PRAGMA user_version");
  if (!surum) return hataDon(surum.error());
  auto satir = surum->adim();
  if (!satir) return hataDon(satir.error());
  const std::int64_t bulunan = *satir ? surum->tamsayi(0) : 0;
  (void)surum->calistir();  // finish the read before anything else
  if (bulunan > kSemaSurumu) {
    return hataDon(fmt::format("dosyanın şema sürümü {}, bu program en çok {} tanır", bulunan, kSemaSurumu));
  }
  if (bulunan == kSemaSurumu) {
    auto denetim = v.hazirla("PRAGMA quick_check(1)");
    if (!denetim) return hataDon(denetim.error());
    auto r = denetim->adim();
    if (!r) return hataDon(r.error());
    if (*r && denetim->metin(0) != "ok") return hataDon(fmt::format("dosya bozuk: {}", denetim->metin(0)));
    (void)denetim->calistir();
  } else {
    // Version 0 is a new file, or one that is not ours: only an empty one is taken.
    auto tablolar = v.hazirla("SELECT count(*) FROM sqlite_schema");
    if (!tablolar) return hataDon(tablolar.error());
    auto r = tablolar->adim();
    if (!r) return hataDon(r.error());
    if (*r && tablolar->tamsayi(0) != 0) return hataDon("dosya bu programın deposu değil");
    (void)tablolar->calistir();
  }
  // One bridge per store: the lock is held for the connection's life, so a second
  // program on the same folder finds it busy instead of delivering the same jobs.
  if (auto d = v.yurut("PRAGMA locking_mode = EXCLUSIVE"); !d) return d;
  auto kip = v.hazirla("PRAGMA journal_mode = WAL");
  if (!kip) return hataDon(kip.error());
  auto r = kip->adim();
  if (!r) return hataDon(r.error());
  if (!*r || kip->metin(0) != "wal") return hataDon("WAL günlüğüne geçilemedi");
  (void)kip->calistir();
  if (auto d = v.yurut("PRAGMA synchronous = FULL"); !d) return d;
  // The store's rows are read once each and its bodies pass through in one piece: a small
  // page cache keeps a large body's commit from adding megabytes to the 32-bit peak.
  if (auto d = v.yurut("PRAGMA cache_size = -256"); !d) return d;
  if (bulunan == 0) {
    auto islem = VtIslem::basla(v);
    if (!islem) return hataDon(islem.error());
    if (auto d = v.yurut(kSema); !d) return d;
    if (auto d = islem->onayla(); !d) return d;
  } else {
    // Taking the write lock now, so a second program is refused at once.
    auto islem = VtIslem::basla(v);
    if (!islem) return hataDon(islem.error());
    if (auto d = islem->onayla(); !d) return d;
  }
  auto son = v.hazirla("SELECT coalesce(max(seq), 0) FROM sqlite_sequence WHERE name = 'isler'");
  if (!son) return hataDon(son.error());
  auto sr = son->adim();
  if (!sr) return hataDon(sr.error());
  sonNo_ = *sr ? son->tamsayi(0) : 0;
  (void)son->calistir();
  (void)simdi;
  return {};
}

std::int64_t TeslimDeposu::sonNo() const {
  std::lock_guard k(mu_);
  return sonNo_;
}

Sonuclu<model::TeslimKabulu> TeslimDeposu::kabulEt(const model::TeslimIstegi& istek, Zaman simdi) {
  std::lock_guard k(mu_);
  auto v = vt(true);
  if (!v) return hataDon(v.error());
  Vt& db = **v;
  auto islem = VtIslem::basla(db);
  if (!islem) return hataDon(depoHatasi(islem.error()));
  const int islemKodu = istek.islem == TeslimIslemi::TumunuSil ? 1 : 0;
  const std::int64_t ozet = ozetle(istek.govde);
  const auto boy = static_cast<std::int64_t>(istek.govde.size());

  if (istek.anahtar) {
    auto s = db.hazirla(
        "SELECT no, durum, islem, ip, port, govdeBoyu, govdeOzeti FROM isler "
        "WHERE anahtar = ?1 AND omurSonu > ?2 ORDER BY no DESC LIMIT 1");
    if (!s) return hataDon(depoHatasi(s.error()));
    s->bagla(1, *istek.anahtar).bagla(2, ms(simdi));
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (*r) {
      model::TeslimKabulu k2;
      k2.isNo = isNoMetni(s->tamsayi(0));
      k2.durum = static_cast<TeslimDurumu>(s->tamsayi(1));
      const bool ayni = s->tamsayi(2) == islemKodu && s->metin(3) == istek.ip && s->tamsayi(4) == istek.port &&
                        s->tamsayi(5) == boy && s->tamsayi(6) == ozet;
      k2.tur = ayni ? model::TeslimKabulu::Tur::Tekrar : model::TeslimKabulu::Tur::Cakisma;
      return k2;  // nothing changed: the transaction rolls back
    }
  }

  {
    auto s = db.hazirla("SELECT count(*), coalesce(sum(govdeBoyu), 0) FROM isler WHERE durum IN (0, 1)");
    if (!s) return hataDon(depoHatasi(s.error()));
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (s->tamsayi(0) >= ayarlar_.enCokBekleyen || s->tamsayi(1) + boy > ayarlar_.enCokGovdeBayti) {
      return hataDon(depoHatasi(Hata(kKuyrukDolu)));
    }
  }

  const auto omurSonu = simdi + ayarlar_.omur;
  if (auto d = yurut(db,
                     "INSERT INTO isler(islem, ip, port, urunSayisi, govdeBoyu, govdeOzeti, anahtar, durum, kabul, "
                     "omurSonu, sonrakiDeneme) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9, ?8)",
                     [&](Ifade& s) {
                       s.bagla(1, std::int64_t{islemKodu})
                           .bagla(2, istek.ip)
                           .bagla(3, std::int64_t{istek.port})
                           .bagla(4, istek.urunSayisi)
                           .bagla(5, boy)
                           .bagla(6, ozet)
                           .bagla(7, istek.anahtar)
                           .bagla(8, ms(simdi))
                           .bagla(9, ms(omurSonu));
                     });
      !d)
    return hataDon(d.error());
  const std::int64_t no = db.sonEklenen();
  // The row first with room for the body, then the body written into it in place: bound
  // as a value it would be copied whole into the row's record first.
  if (auto d = yurut(db, "INSERT INTO govdeler(no, govde) VALUES (?1, zeroblob(?2))",
                     [&](Ifade& s) { s.bagla(1, no).bagla(2, boy); });
      !d)
    return hataDon(d.error());
  if (auto d = db.baytYaz("govdeler", "govde", no, istek.govde); !d) return hataDon(depoHatasi(d.error()));
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  sonNo_ = no;
  return model::TeslimKabulu{model::TeslimKabulu::Tur::Yeni, isNoMetni(no), TeslimDurumu::Bekliyor};
}

Sonuclu<std::optional<model::TeslimIsi>> TeslimDeposu::getir(std::int64_t no) {
  std::lock_guard k(mu_);
  auto v = vt(false);
  if (!v) {
    if (!kaliciHata_) return std::optional<model::TeslimIsi>();  // no store: no job
    return hataDon(v.error());
  }
  auto s = (*v)->hazirla(fmt::format("SELECT {} FROM isler WHERE no = ?1", kIsSutunlari));
  if (!s) return hataDon(depoHatasi(s.error()));
  s->bagla(1, no);
  auto r = s->adim();
  if (!r) return hataDon(depoHatasi(r.error()));
  if (!*r) return std::optional<model::TeslimIsi>();
  return std::optional<model::TeslimIsi>(isOku(*s));
}

Sonuclu<std::vector<model::TeslimIsi>> TeslimDeposu::listele(const model::IsFiltresi& filtre) {
  std::lock_guard k(mu_);
  auto v = vt(false);
  if (!v) {
    if (!kaliciHata_) return std::vector<model::TeslimIsi>();
    return hataDon(v.error());
  }
  std::string sql = fmt::format("SELECT {} FROM isler WHERE 1", kIsSutunlari);
  if (filtre.durum) sql += " AND durum = ?1";
  if (filtre.terazi) sql += " AND ip || ':' || port = ?2";
  sql += " ORDER BY no DESC LIMIT ?3";
  auto s = (*v)->hazirla(sql);
  if (!s) return hataDon(depoHatasi(s.error()));
  if (filtre.durum) s->bagla(1, static_cast<std::int64_t>(*filtre.durum));
  if (filtre.terazi) s->bagla(2, *filtre.terazi);
  s->bagla(3, static_cast<std::int64_t>(filtre.limit));
  std::vector<model::TeslimIsi> isler;
  for (;;) {
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (!*r) break;
    isler.push_back(isOku(*s));
  }
  return isler;
}

Sonuclu<model::TeslimIptali> TeslimDeposu::iptalEt(std::int64_t no, Zaman simdi) {
  std::lock_guard k(mu_);
  auto v = vt(false);
  if (!v) {
    if (!kaliciHata_) return model::TeslimIptali{};
    return hataDon(v.error());
  }
  Vt& db = **v;
  auto islem = VtIslem::basla(db);
  if (!islem) return hataDon(depoHatasi(islem.error()));
  if (auto d = yurut(db, "UPDATE isler SET durum = 4, bitis = ?2 WHERE no = ?1 AND durum = 0",
                     [&](Ifade& s) { s.bagla(1, no).bagla(2, ms(simdi)); });
      !d)
    return hataDon(d.error());
  const bool iptal = db.degisen() == 1;
  if (iptal) {
    if (auto d = yurut(db, "DELETE FROM govdeler WHERE no = ?1", [&](Ifade& s) { s.bagla(1, no); }); !d)
      return hataDon(d.error());
  }
  auto s = db.hazirla(fmt::format("SELECT {} FROM isler WHERE no = ?1", kIsSutunlari));
  if (!s) return hataDon(depoHatasi(s.error()));
  s->bagla(1, no);
  auto r = s->adim();
  if (!r) return hataDon(depoHatasi(r.error()));
  model::TeslimIptali sonuc;
  if (*r) {
    sonuc.is = isOku(*s);
    sonuc.tur = iptal ? model::TeslimIptali::Tur::Iptal : model::TeslimIptali::Tur::Olmaz;
  }
  (void)s->calistir();
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  return sonuc;
}

model::TeslimOzeti TeslimDeposu::ozet() {
  std::lock_guard k(mu_);
  model::TeslimOzeti o;
  if (kaliciHata_) o.depoHatasi = kaliciHata_->metin();
  if (!vt_) return o;
  auto s = vt_.hazirla(
      "SELECT ip || ':' || port AS terazi, "
      "sum(durum IN (0, 1)), min(CASE WHEN durum IN (0, 1) THEN kabul END), "
      "min(CASE WHEN durum = 0 THEN sonrakiDeneme END), sum(durum = 3), "
      "(SELECT sonucMesaj FROM isler i2 WHERE i2.ip = isler.ip AND i2.port = isler.port "
      "  AND i2.sonucMesaj IS NOT NULL AND i2.sonucMesaj <> '' ORDER BY coalesce(i2.sonDeneme, i2.bitis) DESC LIMIT 1) "
      "FROM isler WHERE durum IN (0, 1, 3) GROUP BY ip, port ORDER BY terazi");
  if (!s) {
    o.depoHatasi = depoHatasi(s.error()).metin();
    return o;
  }
  for (;;) {
    auto r = s->adim();
    if (!r) {
      o.depoHatasi = depoHatasi(r.error()).metin();
      break;
    }
    if (!*r) break;
    model::TeraziTeslimleri t;
    t.terazi = s->metin(0);
    t.bekleyen = s->tamsayi(1);
    t.enEski = zaman(s->tamsayiYaDaBos(2));
    t.sonrakiDeneme = zaman(s->tamsayiYaDaBos(3));
    t.basarisiz = s->tamsayi(4);
    t.sonMesaj = s->metin(5);
    o.bekleyen += t.bekleyen;
    o.basarisiz += t.basarisiz;
    if (t.enEski && (!o.enEskiBekleyen || *t.enEski < *o.enEskiBekleyen)) o.enEskiBekleyen = t.enEski;
    o.teraziler.push_back(std::move(t));
  }
  return o;
}

Sonuclu<std::vector<SiradakiIs>> TeslimDeposu::siradakiler() {
  std::lock_guard k(mu_);
  std::vector<SiradakiIs> bas;
  if (!vt_) return bas;
  // The smallest number of each scale among the undelivered, through the partial index.
  auto s = vt_.hazirla(
      "SELECT i.no, i.ip, i.port, i.durum, i.sonrakiDeneme, i.omurSonu FROM isler i "
      "JOIN (SELECT min(no) AS no FROM isler WHERE durum IN (0, 1) GROUP BY ip, port) b ON b.no = i.no");
  if (!s) return hataDon(depoHatasi(s.error()));
  for (;;) {
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (!*r) break;
    bas.push_back(SiradakiIs{s->tamsayi(0), s->metin(1), static_cast<int>(s->tamsayi(2)),
                             static_cast<TeslimDurumu>(s->tamsayi(3)), zaman(s->tamsayiYaDaBos(4).value_or(0)),
                             zaman(s->tamsayi(5))});
  }
  return bas;
}

Sonuclu<std::vector<BekleyenIs>> TeslimDeposu::bekleyenIsler() {
  std::lock_guard k(mu_);
  std::vector<BekleyenIs> isler;
  if (!vt_) return isler;
  auto s = vt_.hazirla(
      "SELECT no, islem, ip, port, govdeBoyu, denemeSayisi, kabul, omurSonu, sonrakiDeneme, sonucDurum, "
      "sonucMesaj, sonucSayi FROM isler WHERE durum IN (0, 1) ORDER BY no");
  if (!s) return hataDon(depoHatasi(s.error()));
  for (;;) {
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (!*r) break;
    BekleyenIs b;
    b.no = s->tamsayi(0);
    b.islem = s->tamsayi(1) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder;
    b.ip = s->metin(2);
    b.port = static_cast<int>(s->tamsayi(3));
    b.govdeBoyu = s->tamsayi(4);
    b.denemeSayisi = s->tamsayi(5);
    b.kabul = zaman(s->tamsayi(6));
    b.omurSonu = zaman(s->tamsayi(7));
    b.sonrakiDeneme = zaman(s->tamsayiYaDaBos(8));
    if (!s->bosMu(9) || !s->bosMu(10)) {
      model::TeslimSonucu sonuc;
      if (const auto d = s->tamsayiYaDaBos(9)) sonuc.durum = static_cast<unsigned>(*d);
      sonuc.hataMesaji = s->metin(10);
      sonuc.islenenKayitSayisi = s->tamsayiYaDaBos(11);
      b.sonuc = std::move(sonuc);
    }
    isler.push_back(std::move(b));
  }
  return isler;
}

Sonuclu<std::vector<std::int64_t>> TeslimDeposu::bekleyenler(const std::string& ip, int port, std::int64_t sonNo) {
  std::lock_guard k(mu_);
  std::vector<std::int64_t> nolar;
  if (!vt_) return nolar;
  auto s = vt_.hazirla("SELECT no FROM isler WHERE durum IN (0, 1) AND ip = ?1 AND port = ?2 AND no <= ?3 ORDER BY no");
  if (!s) return hataDon(depoHatasi(s.error()));
  s->bagla(1, ip).bagla(2, std::int64_t{port}).bagla(3, sonNo);
  for (;;) {
    auto r = s->adim();
    if (!r) return hataDon(depoHatasi(r.error()));
    if (!*r) break;
    nolar.push_back(s->tamsayi(0));
  }
  return nolar;
}

Sonuclu<std::optional<BaslayanIs>> TeslimDeposu::baslat(std::int64_t no, Zaman simdi) {
  std::lock_guard k(mu_);
  if (!vt_) return std::optional<BaslayanIs>();
  auto islem = VtIslem::basla(vt_);
  if (!islem) return hataDon(depoHatasi(islem.error()));
  if (auto d = yurut(vt_,
                     "UPDATE isler SET durum = 1, denemeSayisi = denemeSayisi + 1, sonDeneme = ?2 "
                     "WHERE no = ?1 AND durum IN (0, 1)",
                     [&](Ifade& s) { s.bagla(1, no).bagla(2, ms(simdi)); });
      !d)
    return hataDon(d.error());
  if (vt_.degisen() != 1) return std::optional<BaslayanIs>();
  auto s = vt_.hazirla(
      "SELECT i.islem, i.ip, i.port, i.denemeSayisi, i.omurSonu, g.no IS NOT NULL FROM isler i "
      "LEFT JOIN govdeler g ON g.no = i.no WHERE i.no = ?1");
  if (!s) return hataDon(depoHatasi(s.error()));
  s->bagla(1, no);
  auto r = s->adim();
  if (!r) return hataDon(depoHatasi(r.error()));
  if (!*r) return std::optional<BaslayanIs>();
  BaslayanIs b{no,
               s->tamsayi(0) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder,
               s->metin(1),
               static_cast<int>(s->tamsayi(2)),
               s->tamsayi(3),
               zaman(s->tamsayi(4)),
               {}};
  const bool govdeVar = s->tamsayi(5) != 0;
  (void)s->calistir();
  if (govdeVar) {
    auto govde = vt_.baytOku("govdeler", "govde", no);
    if (!govde) return hataDon(depoHatasi(govde.error()));
    b.govde = std::move(*govde);
  }
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  return std::optional<BaslayanIs>(std::move(b));
}

namespace {
// One job's end or its wait for the next try: the row and, at an end, its body, together.
Durum sonucYaz(Vt& db, std::int64_t no, int durum, std::optional<std::int64_t> bitis,
               std::optional<std::int64_t> sonraki, const model::TeslimSonucu& sonuc) {
  auto islem = VtIslem::basla(db);
  if (!islem) return hataDon(depoHatasi(islem.error()));
  if (auto d = yurut(db,
                     "UPDATE isler SET durum = ?2, bitis = ?3, sonrakiDeneme = ?4, sonucDurum = ?5, "
                     "sonucMesaj = ?6, sonucSayi = ?7 WHERE no = ?1",
                     [&](Ifade& s) {
                       s.bagla(1, no)
                           .bagla(2, std::int64_t{durum})
                           .bagla(3, bitis)
                           .bagla(4, sonraki)
                           .bagla(5, sonuc.durum ? std::optional<std::int64_t>(*sonuc.durum) : std::nullopt)
                           .bagla(6, std::string_view(sonuc.hataMesaji))
                           .bagla(7, sonuc.islenenKayitSayisi);
                     });
      !d)
    return d;
  if (bitis) {
    if (auto d = yurut(db, "DELETE FROM govdeler WHERE no = ?1", [&](Ifade& s) { s.bagla(1, no); }); !d) return d;
  }
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  return {};
}
}  // namespace

Durum TeslimDeposu::tamamla(std::int64_t no, Zaman simdi, const model::TeslimSonucu& sonuc) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  return sonucYaz(vt_, no, 2, ms(simdi), std::nullopt, sonuc);
}

Durum TeslimDeposu::basarisiz(std::int64_t no, Zaman simdi, const model::TeslimSonucu& sonuc) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  return sonucYaz(vt_, no, 3, ms(simdi), std::nullopt, sonuc);
}

Durum TeslimDeposu::yenidenBekle(std::int64_t no, Zaman sonraki, const model::TeslimSonucu& sonuc) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  return sonucYaz(vt_, no, 0, std::nullopt, ms(sonraki), sonuc);
}

Durum TeslimDeposu::omruBitenleriBitir(Zaman simdi) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  auto islem = VtIslem::basla(vt_);
  if (!islem) return hataDon(depoHatasi(islem.error()));
  if (auto d = yurut(vt_, "DELETE FROM govdeler WHERE no IN (SELECT no FROM isler WHERE durum = 0 AND omurSonu <= ?1)",
                     [&](Ifade& s) { s.bagla(1, ms(simdi)); });
      !d)
    return d;
  // A job never tried keeps no outcome of a try; it says why it ended.
  if (auto d = yurut(vt_,
                     "UPDATE isler SET durum = 3, bitis = ?1, sonrakiDeneme = NULL, "
                     "sonucMesaj = CASE WHEN sonucMesaj IS NULL OR sonucMesaj = '' THEN 'teslim süresi doldu' "
                     "ELSE sonucMesaj END WHERE durum = 0 AND omurSonu <= ?1",
                     [&](Ifade& s) { s.bagla(1, ms(simdi)); });
      !d)
    return d;
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  return {};
}

Durum TeslimDeposu::oneAl(const std::string& ip, int port, Zaman simdi) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  return yurut(vt_, "UPDATE isler SET sonrakiDeneme = ?3 WHERE durum = 0 AND ip = ?1 AND port = ?2 AND sonrakiDeneme > ?3",
               [&](Ifade& s) { s.bagla(1, ip).bagla(2, std::int64_t{port}).bagla(3, ms(simdi)); });
}

Durum TeslimDeposu::eskileriSil(Zaman simdi) {
  std::lock_guard k(mu_);
  if (!vt_) return {};
  return yurut(vt_, "DELETE FROM isler WHERE bitis IS NOT NULL AND bitis < ?1 AND durum IN (2, 3, 4)",
               [&](Ifade& s) { s.bagla(1, ms(simdi - ayarlar_.ozetSuresi)); });
}

}  // namespace varnik::teslim
