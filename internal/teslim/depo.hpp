#pragma once
// The store of accepted jobs: one SQLite file, the database being the queue. A job is a
// row whose state moves forward only; its body is kept as it was received until the job
// ends, then only its summary stays, for a week. Every change is one transaction, so a
// job is either stored whole or not at all, and what was committed survives a crash or a
// power cut (WAL, synchronous=FULL).
//
// A store that cannot be opened, or that SQLite reports as damaged, is never written,
// overwritten or deleted: the error stays and every request for a delivery is answered
// with it until the operator has seen to the file and the program is started again. A
// missing file is created only when the first job arrives, so a bridge that is never
// asked for a delivery leaves no file behind.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/model/teslim.hpp"
#include "internal/ortak/hata.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {

inline constexpr const char* kDepoDosyasi = "varnik_teslim.db";
inline constexpr const char* kKuyrukDolu = "teslim kuyruğu dolu";

struct DepoAyarlari {
  std::filesystem::path yol;  // the store's file
  std::chrono::milliseconds omur = std::chrono::hours(72);  // a job's lifetime from its acceptance
  std::int64_t enCokBekleyen = 10000;
  std::int64_t enCokGovdeBayti = std::int64_t{2} * 1024 * 1024 * 1024;
  std::chrono::milliseconds ozetSuresi = std::chrono::hours(24 * 7);  // how long a finished job's summary stays
};

// The oldest undelivered job of one scale, the only one of that scale that may be tried.
struct SiradakiIs {
  std::int64_t no = 0;
  std::string ip;
  int port = 0;
  model::TeslimDurumu durum = model::TeslimDurumu::Bekliyor;
  model::Zaman sonrakiDeneme;
  model::Zaman omurSonu;
};

// An undelivered job as the scheduler keeps it in view: its times as stored (system
// clock, for display), its body's size for the try's deadline, its last outcome.
struct BekleyenIs {
  std::int64_t no = 0;
  model::TeslimIslemi islem = model::TeslimIslemi::UrunGonder;
  std::string ip;
  int port = 0;
  std::int64_t govdeBoyu = 0;
  std::int64_t denemeSayisi = 0;
  model::Zaman kabul;
  model::Zaman omurSonu;
  std::optional<model::Zaman> sonrakiDeneme;
  std::optional<model::TeslimSonucu> sonuc;
};

// A job taken for a try: what the try needs to run the scale operation again.
struct BaslayanIs {
  std::int64_t no = 0;
  model::TeslimIslemi islem = model::TeslimIslemi::UrunGonder;
  std::string ip;
  int port = 0;
  std::int64_t denemeSayisi = 0;  // this try included
  model::Zaman omurSonu;
  std::string govde;
};

class TeslimDeposu {
 public:
  explicit TeslimDeposu(DepoAyarlari ayarlar);

  // At start: opens the file when it exists (jobs that were running when the program
  // ended wait again), and creates nothing. The error says why the store cannot be used.
  Durum baslangictaAc(model::Zaman simdi);
  // Whether a store is open (or could not be opened); false while no file was made.
  bool acikMi() const;

  Sonuclu<model::TeslimKabulu> kabulEt(const model::TeslimIstegi& istek, model::Zaman simdi);
  Sonuclu<std::optional<model::TeslimIsi>> getir(std::int64_t no);
  Sonuclu<std::vector<model::TeslimIsi>> listele(const model::IsFiltresi& filtre);
  Sonuclu<model::TeslimIptali> iptalEt(std::int64_t no, model::Zaman simdi);
  model::TeslimOzeti ozet();
  std::int64_t sonNo() const;

  // For the worker: the head of each scale's jobs.
  Sonuclu<std::vector<SiradakiIs>> siradakiler();
  // Every undelivered job, oldest first (at start, for the scheduler's view).
  Sonuclu<std::vector<BekleyenIs>> bekleyenIsler();
  // The undelivered jobs of one scale accepted up to `sonNo`, oldest first.
  Sonuclu<std::vector<std::int64_t>> bekleyenler(const std::string& ip, int port, std::int64_t sonNo);
  // Waiting (or running, after a try whose outcome could not be written) -> running, one
  // try more; nothing when the job has ended.
  Sonuclu<std::optional<BaslayanIs>> baslat(std::int64_t no, model::Zaman simdi);
  // The try's end: delivered, failed for good, or waiting again until `sonraki`.
  Durum tamamla(std::int64_t no, model::Zaman simdi, const model::TeslimSonucu& sonuc);
  Durum basarisiz(std::int64_t no, model::Zaman simdi, const model::TeslimSonucu& sonuc);
  Durum yenidenBekle(std::int64_t no, model::Zaman sonraki, const model::TeslimSonucu& sonuc);
  // Waiting jobs whose lifetime has ended fail, the last try's outcome kept.
  Durum omruBitenleriBitir(model::Zaman simdi);
  // The scale answered well: its waiting jobs may be tried now.
  Durum oneAl(const std::string& ip, int port, model::Zaman simdi);
  // Summaries older than a week go.
  Durum eskileriSil(model::Zaman simdi);

 private:
  // Under mu_: the open store, opening or creating it when `olustur`.
  Sonuclu<Vt*> vt(bool olustur);
  Durum hazirla(Vt& vt, model::Zaman simdi);

  const DepoAyarlari ayarlar_;
  mutable std::mutex mu_;
  Vt vt_;
  // Set once a file that exists could not be used: never tried again in this run.
  std::optional<Hata> kaliciHata_;
  std::int64_t sonNo_ = 0;
};

// "000000000042": fixed width, so the text sorts as the number does.
std::string isNoMetni(std::int64_t no);
std::optional<std::int64_t> isNoCoz(std::string_view metin);

}  // namespace varnik::teslim
