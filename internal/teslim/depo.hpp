#pragma once
// The store of accepted jobs: one SQLite file, the database being the queue. A job is a
// row whose state moves forward only; its body is kept as it was received until the job
// ends, then only its summary stays, for a week. Every change is one transaction, so a
// job is either stored whole or not at all, and what was committed survives a crash or a
// power cut (WAL, synchronous=FULL), but for a try's marks, which reach the disk a moment
// later and, lost, only make their job happen again (see islemAc in depo.cpp).
//
// Every statement runs on the store's own thread (see DepoIpligi): the blocking methods
// below hand it their work and wait, for the worker's threads; the asynchronous ones
// (kabulEtSonra, ...) hand it work and return at once, for the HTTP I/O threads, and their
// answer comes from that thread once the work is committed. Accepts waiting together go
// into one commit; none is answered before the commit that holds it. The counts and
// heads the status and the worker ask for are kept in memory (DepoOzeti), current with
// every change.
//
// A store that cannot be opened because it is held by another program, read-only or on
// a full disk is tried again at the next request and at least every 30 s. One that is
// damaged (SQLite says so, or it is no store of ours) is never written, overwritten or
// deleted: the error stays until the operator has seen to the file and the program is
// started again. A missing file (and its folder) is created only when the first job
// arrives, so a bridge that is never asked for a delivery leaves no file behind.
//
// A body is checked against the digest stored beside it before it is handed out; a
// damaged one fails its job. Job numbers come from a mark kept in a file of its own
// (DepoNumaralari), so a number is never given twice, even when the log was lost.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/model/teslim.hpp"
#include "internal/ortak/hata.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {

inline constexpr const char* kDepoDosyasi = "varnik_teslim.db";
inline constexpr const char* kKuyrukDolu = "teslim kuyruğu dolu";
inline constexpr const char* kBozukGovde = "teslim deposunda bozuk gövde";

struct DepoAyarlari {
  std::filesystem::path yol;  // the store's file
  std::chrono::milliseconds omur = std::chrono::hours(72);  // a job's lifetime from its acceptance
  std::int64_t enCokBekleyen = 10000;
  std::int64_t enCokGovdeBayti = std::int64_t{2} * 1024 * 1024 * 1024;
  std::chrono::milliseconds ozetSuresi = std::chrono::hours(24 * 7);  // how long a finished job's summary stays
  // A store that could not be opened is tried again at least this often.
  std::chrono::milliseconds yenidenDeneme = std::chrono::seconds(30);
  bool ayna = false;  // the record of what each scale confirmed is kept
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
  bool yalnizcaDegisenler = false;
};

// Statements run on the store's connection inside a transaction of the store's.
using VtYazimi = std::function<Durum(Vt&)>;

class TeslimDeposu {
 public:
  explicit TeslimDeposu(DepoAyarlari ayarlar);
  // kapat().
  ~TeslimDeposu();
  TeslimDeposu(const TeslimDeposu&) = delete;
  TeslimDeposu& operator=(const TeslimDeposu&) = delete;

  // At start: opens the file when it exists (jobs that were running when the program
  // ended wait again), and creates nothing. The error says why the store cannot be used.
  Durum baslangictaAc(model::Zaman simdi);
  // Whether a store is open (or could not be opened); false while no file was made.
  bool acikMi() const;
  // Grows each time a store is opened (at start, or taken up later once it can be): the
  // scheduler reads the jobs it kept then.
  std::uint64_t acilisSayaci() const;
  // Runs the work already handed in, then ends the store's thread and closes the file.
  // Work handed in afterwards is answered with an error at once.
  void kapat();

  Sonuclu<model::TeslimKabulu> kabulEt(const model::TeslimIstegi& istek, model::Zaman simdi);
  Sonuclu<std::optional<model::TeslimIsi>> getir(std::int64_t no);
  Sonuclu<std::vector<model::TeslimIsi>> listele(const model::IsFiltresi& filtre);
  // `deneniyor`: the job's try has begun (its start may not be written yet): it is not
  // cancelled, and shown running.
  Sonuclu<model::TeslimIptali> iptalEt(std::int64_t no, model::Zaman simdi, bool deneniyor = false);
  // From memory: never waits for the store's thread.
  model::TeslimOzeti ozet() const;

  // The same, answered from the store's thread: `bildir` is called exactly once.
  // `govdeSahibi` keeps istek.govde valid until the accept has been written.
  void kabulEtSonra(model::TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi, model::Zaman simdi,
                    model::Bildirim<model::TeslimKabulu> bildir);
  void getirSonra(std::int64_t no, model::Bildirim<std::optional<model::TeslimIsi>> bildir);
  void listeleSonra(model::IsFiltresi filtre, model::Bildirim<std::vector<model::TeslimIsi>> bildir);
  void iptalEtSonra(std::int64_t no, model::Zaman simdi, bool deneniyor, model::Bildirim<model::TeslimIptali> bildir);

  // For the worker: the head of each scale's jobs.
  Sonuclu<std::vector<SiradakiIs>> siradakiler();
  // Every undelivered job, oldest first (at start, for the scheduler's view).
  Sonuclu<std::vector<BekleyenIs>> bekleyenIsler();
  // The undelivered jobs of one scale accepted up to `sonNo`, oldest first.
  Sonuclu<std::vector<std::int64_t>> bekleyenler(const std::string& ip, int port, std::int64_t sonNo);
  // Waiting (or running, after a try whose outcome could not be written) -> running, one
  // try more; nothing when the job has ended. A body that does not match its digest ends
  // its job as failed ("teslim deposunda bozuk gövde"), and nothing comes back.
  Sonuclu<std::optional<BaslayanIs>> baslat(std::int64_t no, model::Zaman simdi);
  // The try's end: delivered, failed for good, or waiting again until `sonraki`.
  // `ek` runs in the same transaction: the job's end and what it changes elsewhere in the
  // store are committed together or not at all.
  Durum tamamla(std::int64_t no, model::Zaman simdi, const model::TeslimSonucu& sonuc, const VtYazimi& ek = {});
  // The same written behind a try that has begun already, that of job `ardindaki` (the
  // one behind it on its scale, tried with the body it was accepted with), whose start
  // goes into the same commit. The future tells whether the end was written; until it
  // has, nothing of that scale may be written as delivered after it.
  std::future<Durum> tamamlaArkadan(std::int64_t no, model::Zaman simdi, model::TeslimSonucu sonuc,
                                    std::int64_t ardindaki);
  Durum basarisiz(std::int64_t no, model::Zaman simdi, const model::TeslimSonucu& sonuc);
  Durum yenidenBekle(std::int64_t no, model::Zaman sonraki, const model::TeslimSonucu& sonuc);
  // A try's start, its delivery and its wait for the next try are committed without
  // waiting for the disk; these make them as safe as the rest. diskeYaz returns once they
  // are on the disk (at once when nothing waits for it); diskeYazSonra hands the flush in
  // behind the work already there, so that it runs while the scale is busy.
  Durum diskeYaz();
  void diskeYazSonra();
  // Waiting jobs whose lifetime has ended fail, the last try's outcome kept.
  Durum omruBitenleriBitir(model::Zaman simdi);
  // The scale answered well: its waiting jobs may be tried now.
  Durum oneAl(const std::string& ip, int port, model::Zaman simdi);
  // Summaries older than a week go.
  Durum eskileriSil(model::Zaman simdi);

  // On the store's thread: `yazim` in one transaction, the file made when there is none
  // yet; `okuma` on the open store, nothing run while no file was made.
  Durum islemde(const VtYazimi& yazim);
  Durum okurken(const VtYazimi& okuma);
  // The same, handed to the store's thread; `bildir` is called exactly once, from there.
  void islemdeSonra(VtYazimi yazim, model::Bildirim<void> bildir);
  void okurkenSonra(VtYazimi okuma, model::Bildirim<void> bildir);

 private:
  class Cekirdek;
  // On the store's thread.
  Durum islemdeBurada(const VtYazimi& yazim);
  Durum okurkenBurada(const VtYazimi& okuma);
  std::unique_ptr<Cekirdek> c_;
};

// "000000000042": fixed width, so the text sorts as the number does.
std::string isNoMetni(std::int64_t no);
std::optional<std::int64_t> isNoCoz(std::string_view metin);

}  // namespace varnik::teslim
