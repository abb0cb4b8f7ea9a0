#pragma once
// The record of what each scale confirmed (VARNIK_AYNA), kept in the deliveries' store
// beside the jobs: a stored job's outcome and its record change are one transaction, and
// a file of its own could not share one with it in WAL mode.
//
// Per scale ("ip:port") and PLU number one row: the product's fields as the scale was
// given them (defaults filled in, texts as the code page carried them), the moment and
// the job's number. The rule that keeps it honest is write-ahead: right before a send,
// the rows of the products that go are removed, and only a send that ended 200 writes
// them back. A send refused, cut off, abandoned or killed under leaves its products
// unknown, so the record never claims a product the scale was not confirmed to hold. A
// clear empties the scale's rows before it runs.
//
// A write the store refuses marks the scale in memory: its record is not used until a
// write has emptied it and brought it up to date, so a stale row never skips a product.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "internal/model/ayna.hpp"
#include "internal/teslim/depo.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {

// The record's tables; part of the store's schema.
inline constexpr const char* kAynaSemasi = R"sql(
CREATE TABLE aynaTeraziler(
  terazi TEXT PRIMARY KEY,
  sonGonderim INTEGER,
  sonSilme INTEGER) WITHOUT ROWID;
CREATE TABLE aynaUrunleri(
  terazi TEXT NOT NULL,
  pluNo TEXT NOT NULL,
  alanlar TEXT NOT NULL,
  zaman INTEGER NOT NULL,
  isNo INTEGER,
  PRIMARY KEY (terazi, pluNo)) WITHOUT ROWID;
)sql";

// Forgets every scale.
Durum aynayiBosalt(Vt& vt);

// A text as the scale receives it: through the code page the library is spoken to in.
using PaketMetni = std::function<Sonuclu<std::string>(std::string_view)>;

struct AynaAyarlari {
  // A row older than this is not trusted to skip a product.
  std::chrono::milliseconds tazelik = std::chrono::hours(168);
  PaketMetni paketMetni;  // empty: texts go as they are
  std::function<model::Zaman()> saat = [] { return std::chrono::system_clock::now(); };
};

// VARNIK_AYNA ("1" keeps the record, unset, empty or "0" does not) and
// VARNIK_AYNA_TAZELIK_SAAT (1 to 720 hours, by default 168). None when the record is not
// kept. A value that cannot be used is reported in `uyari`: an unknown VARNIK_AYNA keeps
// no record, a freshness out of range takes the default.
std::optional<AynaAyarlari> ortamdanAynaAyarlari(std::string& uyari);

// A product as the pack carries it: its PLU number and the JSON object of every field,
// after the defaults; none when a text cannot be carried (the pack cannot be built then
// either). Two products the scale cannot tell apart give the same text.
struct PakettekiUrun {
  std::string pluNo;
  std::string alanlarJson;
};
std::optional<PakettekiUrun> paketteki(const model::UrunGorunumu& urun, const PaketMetni& donustur);

// What a send under the record sends.
struct AynaPlani {
  std::string terazi;
  std::optional<model::UrunListesi> secilen;  // none: every product goes
  std::int32_t atlanan = 0;
  bool uygulandi = false;  // only changed products were asked for and the record consulted
  const model::UrunListesi& gidecek(const model::UrunListesi& hepsi) const { return secilen ? *secilen : hepsi; }
};

class TeraziAynasi final : public model::Ayna {
 public:
  // `depo` must outlive the record.
  TeraziAynasi(AynaAyarlari ayarlar, TeslimDeposu& depo);

  // Right before a send: what goes, the rows of those products removed first.
  AynaPlani planla(const std::string& ip, int port, const model::UrunListesi& urunler, bool yalnizcaDegisenler);
  // After a send that ended 200: `gidenler` as the scale now holds them, for the
  // transaction of the job's outcome or one of its own. `gidenler` must live until it ran.
  VtYazimi gonderimiYaz(const std::string& terazi, const model::UrunListesi& gidenler,
                        std::optional<std::int64_t> isNo);
  // Right before a clear: the scale's rows go.
  void silmeOncesi(const std::string& terazi);
  // After a clear that ended 200.
  VtYazimi silmeyiYaz(const std::string& terazi);
  // The outcome of a write of `terazi`'s record: refused (or its transaction not
  // committed), or committed.
  void yazilamadi(const std::string& terazi, const Hata& neden);
  void yazildi(const std::string& terazi);

  Sonuclu<model::Sonuc> urunGonder(const std::string& ip, int port, const model::UrunListesi& urunler,
                                   bool yalnizcaDegisenler,
                                   const std::function<Sonuclu<model::Sonuc>(const model::UrunListesi&)>& gonder) override;
  Sonuclu<model::Sonuc> tumunuSil(const std::string& ip, int port,
                                  const std::function<Sonuclu<model::Sonuc>()>& sil) override;
  void teraziler(model::Bildirim<std::vector<model::TeraziKaydi>> bildir) override;
  void urunler(std::string ip, int port, model::KayitFiltresi filtre,
               model::Bildirim<std::optional<std::vector<model::KayitliUrun>>> bildir) override;
  void unut(std::string ip, int port, model::Bildirim<bool> bildir) override;

 private:
  bool kirliMi(const std::string& terazi) const;
  // Under the store's transaction: a marked scale's rows go before anything is written.
  Durum kirliyseBosalt(Vt& vt, const std::string& terazi) const;

  const AynaAyarlari ayarlar_;
  TeslimDeposu& depo_;
  mutable std::mutex mu_;
  std::set<std::string> kirli_;  // scales whose record the store could not bring up to date
};

// "ip:port", the record's name of a scale.
std::string aynaTeraziAdi(std::string_view ip, int port);

}  // namespace varnik::teslim
