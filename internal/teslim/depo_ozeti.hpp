#pragma once
// What the store holds, kept in memory beside it: the undelivered jobs of each scale in
// the order of acceptance, the failed ones still kept, the last message of each scale,
// and the running totals that the store's limits are checked against. Changed on the
// store's thread after each commit, read from any thread as a finished picture
// (goruntu), so the status route never waits for the store.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/model/teslim.hpp"

namespace varnik::teslim {

struct SiradakiIs;

class DepoOzeti {
 public:
  // One undelivered job as the worker and the status need it; times in ms of the epoch.
  struct Bekleyen {
    std::int64_t no = 0;
    std::string ip;
    int port = 0;
    model::TeslimDurumu durum = model::TeslimDurumu::Bekliyor;
    std::int64_t kabul = 0;
    std::int64_t sonraki = 0;
    std::int64_t omurSonu = 0;
    std::int64_t boy = 0;
  };

  // --- on the store's thread ---
  void temizle();
  void ekle(Bekleyen b);
  const Bekleyen* bul(std::int64_t no) const;
  void basladi(std::int64_t no);
  void bekliyor(std::int64_t no, std::int64_t sonraki);
  // The job has ended: it waits no more; a failed one is counted for its scale.
  void bitti(std::int64_t no, bool basarisiz);
  // The failed jobs of a scale whose summaries went.
  void basarisizlarGitti(const std::string& ip, int port, std::int64_t sayi);
  void basarisizlarVar(const std::string& ip, int port, std::int64_t sayi);
  // A message of a try or an end at the moment `an`: the newest one stays.
  void mesaj(const std::string& ip, int port, std::string metin, std::int64_t an);
  void mesajiKoy(const std::string& ip, int port, std::string metin);

  std::int64_t bekleyenSayisi() const { return sayi_; }
  std::int64_t bekleyenBayti() const { return bayt_; }
  std::vector<SiradakiIs> baslar() const;
  // The scale's undelivered jobs up to `sonNo`, oldest first.
  std::vector<std::int64_t> bekleyenler(const std::string& ip, int port, std::int64_t sonNo) const;
  // The waiting jobs of a scale (not running) whose next try is after `an`.
  std::vector<std::int64_t> ilerideBekleyenler(const std::string& ip, int port, std::int64_t an) const;
  // Waiting jobs (not running) whose lifetime has ended by `an`.
  std::vector<std::int64_t> omruBitenler(std::int64_t an) const;
  bool basMi(std::int64_t no) const;
  // The scales shown: each with an undelivered or a failed job.
  std::vector<std::pair<std::string, int>> teraziler() const;

  // The picture for the readers, made now. `okunamiyor`: the store cannot be read, so
  // the waiting count is not known.
  void yayinla(std::optional<std::string> depoHatasi, bool okunamiyor);

  // --- from any thread ---
  std::shared_ptr<const model::TeslimOzeti> goruntu() const;

 private:
  using Anahtar = std::pair<std::string, int>;
  struct Terazi {
    std::map<std::int64_t, Bekleyen> bekleyenler;
    std::int64_t basarisiz = 0;
    std::string sonMesaj;
    std::int64_t sonMesajAni = INT64_MIN;
  };
  Terazi* terazisi(std::int64_t no);
  void bosaysaSil(const Anahtar& a);

  std::map<Anahtar, Terazi> teraziler_;
  std::unordered_map<std::int64_t, Anahtar> isinTerazisi_;
  std::int64_t sayi_ = 0;
  std::int64_t bayt_ = 0;

  mutable std::mutex mu_;
  std::shared_ptr<const model::TeslimOzeti> goruntu_ = std::make_shared<model::TeslimOzeti>();
};

}  // namespace varnik::teslim
