#pragma once
// The deliveries: accepts jobs into the store and hands each to the scale as the same
// operation a synchronous request runs, in the order of acceptance per scale (IPv4
// address and port). Only the oldest undelivered job of a scale is ever tried; the later
// ones wait behind it while other scales go on. A try that would have been answered 200
// ends its job; one that would have been 502 or 503 is tried again after a back-off
// (5 s, doubling, at most 5 minutes apart) until the job's lifetime ends.
//
// Every try runs as one piece of the server's one queue of scale work, and the worker
// puts the next try in only when the last one has ended, so a synchronous request never
// waits behind more than one try. A job that was running when the program ended is tried
// again after the restart (at least once). The stop never waits for undelivered jobs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "internal/model/istemci.hpp"
#include "internal/model/teslim.hpp"
#include "internal/teslim/ayna.hpp"
#include "internal/teslim/depo.hpp"

namespace varnik::teslim {

struct TeslimciAyarlari {
  DepoAyarlari depo;
  std::chrono::milliseconds ilkBekleme{5000};
  std::chrono::milliseconds enUzunBekleme{300000};
  // Each try's deadline, the same as a synchronous request's.
  std::chrono::milliseconds denemeSuresi{60000};
  // With it, what each scale confirmed is recorded in the store (see ayna.hpp).
  std::optional<AynaAyarlari> ayna;
};

// Puts a piece of scale work into the server's queue: `calis` runs in its turn, or
// `reddet` is called when it will not run; an error means it was not queued.
using KuyrugaKoy =
    std::function<Durum(std::stop_source iptal, std::function<void()> calis, std::function<void(const Hata&)> reddet)>;

// The settings from the environment: VARNIK_VERI (the store's folder, by default
// `varsayilanKlasor`) and VARNIK_TESLIM_OMRU_SAAT (1 to 720 hours, by default 72).
// A value out of range is reported in `uyari` and the default used.
TeslimciAyarlari ortamdanAyarlar(const std::filesystem::path& varsayilanKlasor, std::string& uyari);

class Teslimci final : public model::Teslimat {
 public:
  Teslimci(TeslimciAyarlari ayarlar, model::Istemci& istemci);
  // durdur(), then waits for a try the queue is still running.
  ~Teslimci() override;

  Teslimci(const Teslimci&) = delete;
  Teslimci& operator=(const Teslimci&) = delete;

  // Opens a store that exists; the error says why it cannot be used.
  Durum ac();
  // The record of what each scale confirmed; none without it.
  model::Ayna* ayna() { return ayna_ ? &*ayna_ : nullptr; }
  // From now on tries go through `kuyruk`.
  void baslat(KuyrugaKoy kuyruk);
  // No further try begins; a try still queued is taken back, a running one ends as the
  // server ends its running work. Returns once the worker has left.
  void durdur();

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
  std::uint64_t kabulSirasi() override;
  Sonuclu<model::Sonuc> sirayla(const Baglam& ctx, const std::string& ip, int port, std::uint64_t sira,
                                const std::function<Sonuclu<model::Sonuc>(const Baglam&)>& islem) override;
  void basariliTemas(const std::string& ip, int port) override;

 private:
  struct Deneme;

  void calis(std::stop_token dur);
  // Under teslimMu_: one try of job `no`; nothing when it no longer waits.
  std::optional<Sonuclu<model::Sonuc>> dene(std::int64_t no, const Baglam& ctx);
  // The try's operation; with the record, `kayitYazimi` gets what a success changes in it.
  Sonuclu<model::Sonuc> islemiCalistir(BaslayanIs& is, const Baglam& ctx, model::UrunListesi& gidenler,
                                       std::optional<AynaPlani>& plan);
  void sonucuKaydet(const BaslayanIs& is, const Sonuclu<model::Sonuc>& sonuc, const model::UrunListesi& gidenler,
                    const std::optional<AynaPlani>& plan);
  void uyandir();

  const TeslimciAyarlari ayarlar_;
  model::Istemci& istemci_;
  TeslimDeposu depo_;
  std::optional<TeraziAynasi> ayna_;

  // Held while a job is tried and while a synchronous send or clear runs behind jobs:
  // whatever reaches a scale does so in the order of acceptance.
  std::mutex teslimMu_;

  std::mutex mu_;
  std::condition_variable_any cv_;
  bool uyan_ = false;
  bool durdu_ = false;
  KuyrugaKoy kuyruk_;
  std::shared_ptr<Deneme> deneme_;  // the try in the queue or running
  std::size_t acikDeneme_ = 0;      // tries put in the queue that have not ended
  std::jthread isci_;
};

}  // namespace varnik::teslim
