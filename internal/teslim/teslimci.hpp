#pragma once
// The road to each scale. Every scale operation is one item of one line per scale (IPv4
// address and port): a synchronous request's operation, or one try of a stored job.
//
// The road of a stored delivery, and which file does what:
//   the API accepts it (kabulEt): depo.* commits the body, plan.* puts the job at the end
//     of its scale's line, on the monotonic clock;
//   the worker here picks the head that is due of the scale whose turn it is (plan.*),
//     asks whether the scale accepts a connection at all (yoklama.*, off the library's
//     line; not within a second of a good answer from it), waits until no caller waits
//     for the library (hat.*), then runs the try:
//     deneme.* decodes the body as a request is decoded and runs the one operation with a
//     deadline that fits the body (10 s + 1 s per MiB);
//   its outcome goes to the store (depo.*): delivered, tried again after a back-off (5 s,
//     doubling, at most 5 minutes apart) while its lifetime lasts, or failed at once when
//     it can never succeed. An outcome the store cannot write leaves the job waiting in
//     its place, tried again once the store writes again. A try's start and its outcome
//     do not wait for the disk; they reach it at most 200 ms apart while tries follow
//     each other, when the worker rests, and before a synchronous send or delete to a
//     scale with such a delivery runs (see islemAc in depo.cpp);
//   while the scale answers well and keeps the turn (no other scale has a job due, no
//     caller waits), its next job goes right behind, with the body kept from its accept
//     when it is small: the end before it and its start are committed behind that try,
//     and a write that fails voids the try behind it, so both go again in their order.
// A synchronous send or clear never passes a stored job of its scale accepted before it:
// that job runs first as an item of its own (its own deadline and context); when it does
// not get through, the caller hears so (503, naming the job) and its own operation does
// not run. An information query passes the jobs. Callers go before tries, so behind a
// silent scale a caller waits for at most one small try.
//
// Times shown and stored follow the system clock; the next try and the end of a job's
// lifetime follow the monotonic clock within a run. At start each waiting job's remaining
// lifetime is what its stored end leaves of it, never more than a whole lifetime, and a
// job is tried once in the run before its lifetime can end it: a clock that moved while
// the program was off neither expires a job untried nor holds one accepted "in the
// future". A job that was running when the program ended is tried again (at least once).
//
// At the stop no new try begins (durdur); once the server hands out no more work the
// road is closed (yoluKapat): the operation running ends or is cancelled, and nothing
// more reaches a scale before or after the client's close.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <thread>

#include "internal/model/istemci.hpp"
#include "internal/model/teslim.hpp"
#include "internal/teslim/ayna.hpp"
#include "internal/teslim/deneme.hpp"
#include "internal/teslim/depo.hpp"
#include "internal/teslim/hat.hpp"
#include "internal/teslim/plan.hpp"
#include "internal/teslim/yoklama.hpp"

namespace varnik::teslim {

// The clocks the road reads; a test gives its own.
struct TeslimSaatleri {
  std::function<Tekduze::time_point()> tekduze = [] { return Tekduze::now(); };
  std::function<model::Zaman()> duvar = [] { return std::chrono::system_clock::now(); };
};

struct TeslimciAyarlari {
  DepoAyarlari depo;
  std::chrono::milliseconds ilkBekleme{5000};
  std::chrono::milliseconds enUzunBekleme{300000};
  TeslimSaatleri saat;
  // With it, what each scale confirmed is recorded in the store (see ayna.hpp).
  std::optional<AynaAyarlari> ayna;
  // Whether the scale accepts a connection, asked before each try.
  std::function<Durum(const std::string& ip, int port)> yokla = [](const std::string& ip, int port) {
    return baglantiKabulEdiyor(ip, port);
  };
};

// The settings from the environment: VARNIK_VERI (the store's folder, by default
// `varsayilanKlasor`) and VARNIK_TESLIM_OMRU_SAAT (1 to 720 hours, by default 72).
// A value out of range is reported in `uyari` and the default used.
TeslimciAyarlari ortamdanAyarlar(const std::filesystem::path& varsayilanKlasor, std::string& uyari);

class Teslimci final : public model::Teslimat {
 public:
  Teslimci(TeslimciAyarlari ayarlar, model::Istemci& istemci);
  // durdur() and yoluKapat().
  ~Teslimci() override;

  Teslimci(const Teslimci&) = delete;
  Teslimci& operator=(const Teslimci&) = delete;

  // Opens a store that exists and takes its waiting jobs in view; the error says why it
  // cannot be used.
  Durum ac();
  // The record of what each scale confirmed; none without it.
  model::Ayna* ayna() { return ayna_ ? &*ayna_ : nullptr; }
  // From now on stored jobs are tried.
  void baslat();
  // No further try begins and a running one is cancelled; returns once the worker has
  // left. Callers' items still run.
  void durdur();
  // Nothing more reaches a scale: no turn is given any more, a try running for a caller
  // is cancelled; returns once the operation running has ended.
  void yoluKapat();

  Sonuclu<model::TeslimKabulu> kabulEt(const model::TeslimIstegi& istek) override;
  Sonuclu<std::optional<model::TeslimIsi>> getir(std::string_view isNo) override;
  Sonuclu<std::vector<model::TeslimIsi>> listele(const model::IsFiltresi& filtre) override;
  Sonuclu<model::TeslimIptali> iptalEt(std::string_view isNo) override;
  void kabulEt(model::TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi,
               model::Bildirim<model::TeslimKabulu> bildir) override;
  void getir(std::string isNo, model::Bildirim<std::optional<model::TeslimIsi>> bildir) override;
  void listele(model::IsFiltresi filtre, model::Bildirim<std::vector<model::TeslimIsi>> bildir) override;
  void iptalEt(std::string isNo, model::Bildirim<model::TeslimIptali> bildir) override;
  model::TeslimOzeti ozet() override;
  std::unique_ptr<model::TeraziSirasi> siraAl(const std::string& ip, int port, bool teslimlerOnce) override;

 private:
  class Sira;
  // What a caller needs to know of a try it ran.
  struct DenemeOzeti {
    std::int64_t no = 0;
    bool engel = false;  // the job still waits: nothing of its scale may pass it
    std::string neden;   // why it did not get through
  };

  // Takes the store's undelivered jobs in view, those not in it yet; nothing while no
  // store has been opened.
  Durum bekleyenleriAl();
  // An accepted job joins its scale's line; a cancelled one leaves it.
  void kabulPlanda(const model::TeslimKabulu& kabul, const model::TeslimIstegi& istek,
                   std::shared_ptr<const std::string> govdeSahibi);
  // Before a cancel goes to the store: whether the job's try has begun ahead of its start
  // on disk (it is then not cancelled); otherwise it is not tried so until the cancel's
  // answer.
  bool iptaleHazirla(std::int64_t no);
  void iptalPlanda(std::int64_t no, const Sonuclu<model::TeslimIptali>& iptal);
  void calis(std::stop_token dur);
  // Marks job `no` running when it is its scale's head, due and not running already.
  bool al(std::int64_t no);
  // Gives back a job marked running that was not tried after all.
  void birak(std::int64_t no);
  // For a job marked running: a try that failed at the probe, without the library; a try
  // holding the library's turn `tur`, under a context of its own cancelled by `iptal`.
  DenemeOzeti yoklanamadi(std::int64_t no, Hata neden);
  // `isci`: the worker's own tries, which pace the flushes and, while the scale answers
  // well and keeps the turn, go on to the job behind under the same turn, the end before
  // it written behind that try.
  DenemeOzeti calistirIs(std::int64_t no, std::stop_token iptal, KutuphaneHatti::Sira tur, bool isci);
  DenemeSonucu dene(BaslayanIs& is, std::stop_token iptal);  // its body goes with it
  // The job behind `no`, marked running, when it may be tried right after it with the body
  // kept from its accept (plan.ardindaki): nothing to read from the store.
  std::optional<BaslayanIs> ardindakiniAyir(std::int64_t no);
  // A delivered job's end written behind the try of the job after it.
  struct ArkadanYazilan {
    std::int64_t no = 0;
    std::int64_t denemeSayisi = 0;  // its tries, this one included
    model::TeslimSonucu kayit;
    std::future<Durum> yazildi;
  };
  // Once the try of `simdiki` has ended: the job before it leaves the plan, or, when its
  // end could not be written, waits in its place with `simdiki` behind it as untried.
  Durum oncekiYazildi(ArkadanYazilan onceki, std::int64_t simdiki);
  // Has what the tries committed flushed, at most every kDiskeYazmaAraligi.
  void diskeYazdir();
  // The try's end in the store and in the plan. `baslamadi`: the store could not mark it
  // begun; `bitmis`: the job had ended already.
  DenemeOzeti sonucuIsle(std::int64_t no, const DenemeSonucu& d, std::optional<Hata> baslamadi, bool bitmis = false);
  // A try's end in the plan: the job gone, or waiting in its place for its next try.
  void plandanCikar(std::int64_t no);
  void yerindeBeklesin(std::int64_t no, bool denendi, std::int64_t denemeSayisi, const model::TeslimSonucu& kayit,
                       const std::string& neden);
  void omurleriBitir();
  // After a successful contact with a scale: its waiting head need not wait any more.
  void oneAl(const std::string& ip, int port);
  // A delivery to the scale is being committed without waiting for the disk; whether one
  // may not be on the disk yet; the log was flushed after them. Set and read under the
  // library's turn, which the worker holds until its commits are done.
  void teslimYaziliyor(const std::string& terazi);
  bool teslimDiskteOlmayabilir(const std::string& terazi);
  void teslimlerDiskte(const std::string& terazi);
  // The scale answered well just now; the probe before a try, left out right after one.
  void iyiCevap(const std::string& terazi);
  Durum yokla(const std::string& ip, int port);
  std::chrono::milliseconds bekleme(std::int64_t denemeSayisi) const;
  void uyandir();

  const TeslimciAyarlari ayarlar_;
  model::Istemci& istemci_;
  TeslimDeposu depo_;
  std::optional<TeraziAynasi> ayna_;
  KutuphaneHatti hat_;

  // Guards the plan and the worker's state; never held across the store, a probe or the
  // library.
  std::mutex mu_;
  std::condition_variable_any cv_;
  TeslimPlani plan_;
  bool uyan_ = false;
  bool durdu_ = false;
  std::atomic<std::int64_t> sonKabul_{0};  // the newest job in the plan
  std::map<std::string, Tekduze::time_point> iyiCevaplar_;  // each scale's last good answer, recent ones
  std::optional<Tekduze::time_point> sonDiskeYazma_;        // the worker's only
  std::set<std::string> diskteOlmayanTeslimler_;  // scales whose last deliveries may not be on the disk
  std::uint64_t yuklenenAcilis_ = 0;  // the store's opening whose jobs are in the plan (worker and ac only)
  // Cancels the tries that run at the stop: the worker's at durdur, a caller's at
  // yoluKapat.
  std::stop_source isciIptal_;
  std::stop_source yolIptal_;
  std::jthread isci_;
};

}  // namespace varnik::teslim
