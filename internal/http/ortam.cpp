/*
 * Keeps a mutex-guarded table of open connections without owning them: each leaves through its own
 * destructor, and the last one out wakes bosalanaKadarBekle.
 */
#include "internal/http/ortam.hpp"

namespace varnik::http::detay {

void AcikOturumlar::ekle(const std::shared_ptr<Oturum>& oturum) {
  std::lock_guard kilit(mu_);
  oturumlar_.emplace(oturum.get(), oturum);
}

void AcikOturumlar::cikar(const Oturum* oturum) {
  std::lock_guard kilit(mu_);
  // Erased by address, since in the destructor the weak pointer can no longer be locked.
  oturumlar_.erase(oturum);
  if (oturumlar_.empty()) cv_.notify_all();
}

std::vector<std::weak_ptr<Oturum>> AcikOturumlar::hepsi() const {
  std::lock_guard kilit(mu_);
  std::vector<std::weak_ptr<Oturum>> liste;
  liste.reserve(oturumlar_.size());
  // Entries stay weak, so one may have expired before the caller locks it.
  for (const auto& [_, o] : oturumlar_) liste.push_back(o);
  return liste;
}

std::size_t AcikOturumlar::sayi() const {
  std::lock_guard kilit(mu_);
  return oturumlar_.size();
}

bool AcikOturumlar::bosalanaKadarBekle(std::chrono::steady_clock::time_point sonAn) const {
  std::unique_lock kilit(mu_);
  return cv_.wait_until(kilit, sonAn, [this] { return oturumlar_.empty(); });
}

}  // namespace varnik::http::detay
