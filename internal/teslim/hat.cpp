/*
 * Keeps the turn as a held flag, a count of waiting callers and a closed flag under one mutex.
 * Callers and tries sleep on the same condition variable with different conditions, so changes
 * that may release one wake all of them.
 */
#include "internal/teslim/hat.hpp"

namespace varnik::teslim {

KutuphaneHatti::Sira::~Sira() {
  if (hat_ != nullptr) hat_->birak();
}

void KutuphaneHatti::birak() {
  {
    std::lock_guard k(mu_);
    tutuluyor_ = false;
  }
  cv_.notify_all();
}

void KutuphaneHatti::cagiranGeldi() {
  std::lock_guard k(mu_);
  ++cagiran_;
}

void KutuphaneHatti::cagiranGitti() {
  {
    std::lock_guard k(mu_);
    if (cagiran_ > 0) --cagiran_;
  }
  cv_.notify_all();
}

bool KutuphaneHatti::cagiranBekliyor() const {
  std::lock_guard k(mu_);
  return cagiran_ != 0;
}

Sonuclu<KutuphaneHatti::Sira> KutuphaneHatti::cagiranIcinAl(const Baglam& ctx) {
  std::unique_lock k(mu_);
  ctx.bekle(cv_, k, [&] { return kapali_ || !tutuluyor_; });
  if (kapali_) return hataDon(kYolKapandi);
  // The wait ended with the turn still held, so it was the context that ended and its error is
  // set.
  if (tutuluyor_) return hataDon(*ctx.hata());
  // A context that ended while the library was free is the operation's own to report.
  tutuluyor_ = true;
  return Sira(this);
}

std::optional<KutuphaneHatti::Sira> KutuphaneHatti::denemeIcinAl(std::stop_token dur) {
  std::unique_lock k(mu_);
  cv_.wait(k, dur, [&] { return kapali_ || (!tutuluyor_ && cagiran_ == 0); });
  if (kapali_ || tutuluyor_ || cagiran_ != 0) return std::nullopt;
  tutuluyor_ = true;
  return Sira(this);
}

void KutuphaneHatti::kapat() {
  std::unique_lock k(mu_);
  kapali_ = true;
  cv_.notify_all();
  // A thread that still holds a Sira must not call this, as it would wait for itself.
  cv_.wait(k, [&] { return !tutuluyor_; });
}

}  // namespace varnik::teslim
