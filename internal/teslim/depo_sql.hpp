#pragma once
// The store's schema and the statements it runs while it serves, each prepared once per
// opening. Every statement of this list runs per request or per wake-up of the worker and
// reaches its rows through an index or the row number, never by a pass over the jobs
// (tests/teslim/depo_plan_test.cpp holds them to that). What runs only when the store is
// opened (the schema, its conversion, the picture of what waits) is in depo.cpp.

#include <array>
#include <string_view>

namespace varnik::teslim::sql {

inline constexpr int kSemaSurumu = 3;

// The body lives in a table of its own: a row of the jobs' table stays one small record
// that the queries read without walking a body's overflow pages. The digest of the body
// (govdeOzeti) tells a repeated request from another one under the same key, and a body
// that was damaged on disk from the one received.
inline constexpr std::string_view kTablolar = R"sql(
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
)sql";

// What the second version adds to the first: the indexes of the job lists. A list of one
// scale in one state walks that scale's jobs newest first (isler_terazi) until it has
// its rows: an index of the state beside the scale would be written at every change of
// state, on every try.
inline constexpr std::string_view kListeDizinleri = R"sql(
CREATE INDEX isler_durum ON isler(durum);
CREATE INDEX isler_terazi ON isler(ip, port);
)sql";

// What the third version adds to the tables above: a send of only the changed products,
// decided at delivery, and how many it left out. The record of the scales (ayna.hpp)
// comes with it. A new file gets both, as an older one is converted.
inline constexpr std::string_view kUcuncuSurum = R"sql(
ALTER TABLE isler ADD COLUMN yalnizcaDegisenler INTEGER NOT NULL DEFAULT 0;
ALTER TABLE isler ADD COLUMN sonucAtlanan INTEGER;
)sql";

// A job as the routes show it.
#define VARNIK_IS_SUTUNLARI \
  "no, islem, ip, port, urunSayisi, durum, kabul, denemeSayisi, sonDeneme, sonrakiDeneme, bitis, sonucDurum, " \
  "sonucMesaj, sonucSayi, sonucAtlanan"

inline constexpr std::string_view kAnahtarBul =
    "SELECT no, durum, islem, ip, port, govdeBoyu, govdeOzeti FROM isler "
    "WHERE anahtar = ?1 AND anahtar IS NOT NULL AND omurSonu > ?2 ORDER BY no DESC LIMIT 1";
inline constexpr std::string_view kIsEkle =
    "INSERT INTO isler(no, islem, ip, port, urunSayisi, govdeBoyu, govdeOzeti, anahtar, durum, kabul, omurSonu, "
    "sonrakiDeneme, yalnizcaDegisenler) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?10, ?9, ?11)";
inline constexpr std::string_view kGovdeEkle = "INSERT INTO govdeler(no, govde) VALUES (?1, zeroblob(?2))";
inline constexpr std::string_view kGovdeSil = "DELETE FROM govdeler WHERE no = ?1";
inline constexpr std::string_view kIsGetir = "SELECT " VARNIK_IS_SUTUNLARI " FROM isler WHERE no = ?1";
// The lists, newest first: ?1 the state, ?2 and ?3 the scale, ?4 the limit.
inline constexpr std::string_view kListe =
    "SELECT " VARNIK_IS_SUTUNLARI " FROM isler WHERE no <= 9223372036854775807 ORDER BY no DESC LIMIT ?4";
inline constexpr std::string_view kListeDurum =
    "SELECT " VARNIK_IS_SUTUNLARI " FROM isler WHERE durum = ?1 ORDER BY no DESC LIMIT ?4";
inline constexpr std::string_view kListeTerazi =
    "SELECT " VARNIK_IS_SUTUNLARI " FROM isler WHERE ip = ?2 AND port = ?3 ORDER BY no DESC LIMIT ?4";
inline constexpr std::string_view kListeTeraziDurum =
    "SELECT " VARNIK_IS_SUTUNLARI " FROM isler WHERE ip = ?2 AND port = ?3 AND durum = ?1 ORDER BY no DESC LIMIT ?4";
inline constexpr std::string_view kIptal = "UPDATE isler SET durum = 4, bitis = ?2 WHERE no = ?1 AND durum = 0";
inline constexpr std::string_view kBaslat =
    "UPDATE isler SET durum = 1, denemeSayisi = denemeSayisi + 1, sonDeneme = ?2 WHERE no = ?1 AND durum IN (0, 1)";
inline constexpr std::string_view kBaslayan =
    "SELECT i.islem, i.ip, i.port, i.denemeSayisi, i.omurSonu, i.govdeBoyu, i.govdeOzeti, g.no IS NOT NULL, "
    "i.yalnizcaDegisenler, i.durum FROM isler i LEFT JOIN govdeler g ON g.no = i.no WHERE i.no = ?1";
inline constexpr std::string_view kSonucYaz =
    "UPDATE isler SET durum = ?2, bitis = ?3, sonrakiDeneme = ?4, sonucDurum = ?5, sonucMesaj = ?6, sonucSayi = ?7, "
    "sonucAtlanan = ?8 WHERE no = ?1";
// A job never tried keeps no outcome of a try; it says why it ended.
inline constexpr std::string_view kOmruBitti =
    "UPDATE isler SET durum = 3, bitis = ?2, sonrakiDeneme = NULL, "
    "sonucMesaj = CASE WHEN sonucMesaj IS NULL OR sonucMesaj = '' THEN 'teslim süresi doldu' ELSE sonucMesaj END "
    "WHERE no = ?1 AND durum = 0 RETURNING ip, port, sonucMesaj";
inline constexpr std::string_view kOneAl = "UPDATE isler SET sonrakiDeneme = ?2 WHERE no = ?1 AND durum = 0";
inline constexpr std::string_view kEskileriSil =
    "DELETE FROM isler WHERE bitis IS NOT NULL AND bitis < ?1 AND durum IN (2, 3, 4) RETURNING ip, port, durum";
inline constexpr std::string_view kSonMesaj =
    "SELECT sonucMesaj FROM isler WHERE ip = ?1 AND port = ?2 AND sonucMesaj IS NOT NULL AND sonucMesaj <> '' "
    "ORDER BY coalesce(sonDeneme, bitis) DESC LIMIT 1";

#undef VARNIK_IS_SUTUNLARI

inline constexpr std::array kIfadeler = {
    kAnahtarBul, kIsEkle, kGovdeEkle, kGovdeSil, kIsGetir, kListe, kListeDurum, kListeTerazi, kListeTeraziDurum,
    kIptal, kBaslat, kBaslayan, kSonucYaz, kOmruBitti, kOneAl, kEskileriSil, kSonMesaj,
};

}  // namespace varnik::teslim::sql
