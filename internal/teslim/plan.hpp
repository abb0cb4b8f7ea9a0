#pragma once
// The scheduler's view of the undelivered jobs: one line per scale (IPv4 address and
// port), oldest first, each job with its next try and the end of its lifetime on the
// monotonic clock, so a step of the system clock moves neither. It only decides: which
// head is due now, the scales taking turns; the deliveries act on it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/model/teslim.hpp"

namespace varnik::teslim {

using Tekduze = std::chrono::steady_clock;

struct PlanIsi {
  std::int64_t no = 0;
  model::TeslimIslemi islem = model::TeslimIslemi::UrunGonder;
  std::string ip;
  int port = 0;
  std::int64_t govdeBoyu = 0;
  std::int64_t denemeSayisi = 0;  // tries so far, the failed ones included
  Tekduze::time_point sonraki;    // the next try, at the earliest
  Tekduze::time_point omurSonu;
  // Loaded at start: its lifetime does not end it before one try in this run, so that a
  // clock that moved while the program was off never ends a job untried.
  bool denenmeli = false;
  // A try of it is running, or about to: nobody else takes it meanwhile.
  bool calisiyor = false;
  // The scale answered well while the try ran: whatever the try's end, the next one is
  // due at once.
  bool oneAlindi = false;
  std::optional<model::TeslimSonucu> sonuc;  // of the last try
  std::string neden;                         // why the last try did not deliver
  // The body as accepted, when it is small: kept so that a try right behind the one before
  // it needs nothing from the store. `govde` lies in what `govdeSahibi` owns.
  std::shared_ptr<const std::string> govdeSahibi;
  std::string_view govde;
  bool yalnizcaDegisenler = false;
  // Its try began before its start was written (behind the end of the job before it).
  bool yazilmadanDeneniyor = false;
  // Cancels on their way to the store: it is not tried so meanwhile.
  int iptalEdiliyor = 0;
};

std::string teraziAnahtari(const std::string& ip, int port);

class TeslimPlani {
 public:
  // The job takes its place in its scale's line by number (the end, for a new one); a
  // job already there is kept as it is.
  void ekle(PlanIsi is);
  void cikar(std::int64_t no);
  PlanIsi* bul(std::int64_t no);
  // The oldest undelivered job of the scale, the only one of it that may be tried.
  PlanIsi* bastaki(const std::string& terazi);

  // The job behind the head `no`, when it may be tried right after it: due at `simdi`,
  // within its lifetime (or owed a try), and no other scale has a head due, so the scale
  // would have the next turn anyway.
  PlanIsi* ardindaki(std::int64_t no, Tekduze::time_point simdi);
  // The head due at `simdi` of the scale whose turn it is: the first one after the scale
  // served last, in the order of their names, wrapping round. Running heads are passed.
  const PlanIsi* siradaki(Tekduze::time_point simdi) const;
  // The scale `terazi` has had its turn.
  void sirasiGeldi(const std::string& terazi) { sonTerazi_ = terazi; }

  // Jobs, not running, whose lifetime has ended at `simdi`.
  std::vector<std::int64_t> omruBitenler(Tekduze::time_point simdi) const;
  // The scale answered well: its head may be tried now.
  void oneAl(const std::string& terazi, Tekduze::time_point simdi);
  // The earliest moment something is due: a head's try or any job's end of life.
  std::optional<Tekduze::time_point> enYakin() const;

  std::size_t sayi() const;
  // The bytes of the bodies the jobs keep.
  std::int64_t tutulanGovdeBayti() const { return tutulanGovdeBayti_; }

 private:
  std::map<std::string, std::deque<PlanIsi>> hatlar_;
  std::int64_t tutulanGovdeBayti_ = 0;
  std::string sonTerazi_;
};

}  // namespace varnik::teslim
