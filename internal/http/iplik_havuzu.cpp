#include "internal/http/iplik_havuzu.hpp"

#include <exception>
#include <string>
#include <vector>

namespace varnik::http::detay {

IplikHavuzu::IplikHavuzu(std::size_t enCokBosta, std::chrono::milliseconds bosBekleme)
    : enCokBosta_(enCokBosta), bosBekleme_(bosBekleme), toplayici_([this] { topla(); }) {}

IplikHavuzu::~IplikHavuzu() { hepsiniBitir(); }

Durum IplikHavuzu::baslat(std::stop_source iptal, std::function<void()> is) {
  std::lock_guard kilit(mu_);
  if (kapali_) return hataDon("sunucu kapanıyor");
  auto kayit = etkin_.insert(etkin_.end(), std::move(iptal));
  kuyruk_.push_back(Is{kayit, std::move(is)});
  // Every queued work needs a thread of its own: an idle one, or a new one.
  if (bosta_ >= kuyruk_.size()) {
    isVar_.notify_one();
    return {};
  }
  auto yeni = iplikler_.emplace(iplikler_.end());
  try {
    // The new thread takes mu_ first, which is held here until its object is stored.
    yeni->iplik = std::thread([this, yeni] { calis(yeni); });
  } catch (const std::exception& e) {
    iplikler_.erase(yeni);
    kuyruk_.pop_back();
    etkin_.erase(kayit);
    return hataDon(std::string("iş parçacığı başlatılamadı: ") + e.what());
  }
  return {};
}

void IplikHavuzu::calis(std::list<Iplik>::iterator kendisi) {
  std::unique_lock kilit(mu_);
  for (;;) {
    while (!kuyruk_.empty()) {
      Is is = std::move(kuyruk_.front());
      kuyruk_.pop_front();
      kilit.unlock();
      is.calistir();
      is.calistir = nullptr;  // what the work holds goes before the lock is taken
      kilit.lock();
      etkin_.erase(is.iptal);
    }
    if (kapali_ || bosta_ >= enCokBosta_) break;
    ++bosta_;
    const bool isGeldi = isVar_.wait_for(kilit, bosBekleme_, [this] { return kapali_ || !kuyruk_.empty(); });
    --bosta_;
    if (!isGeldi) break;
    if (kuyruk_.empty()) break;  // the stop
  }
  kendisi->bitti = true;
  ayrilan_.notify_all();
}

void IplikHavuzu::topla() {
  std::unique_lock kilit(mu_);
  for (;;) {
    ayrilan_.wait(kilit, [this] {
      if (kapali_) return true;
      for (const auto& i : iplikler_) {
        if (i.bitti) return true;
      }
      return false;
    });
    if (kapali_) return;
    std::vector<std::thread> ayrilanlar;
    for (auto it = iplikler_.begin(); it != iplikler_.end();) {
      if (it->bitti) {
        ayrilanlar.push_back(std::move(it->iplik));
        it = iplikler_.erase(it);
      } else {
        ++it;
      }
    }
    kilit.unlock();
    for (auto& t : ayrilanlar) t.join();
    kilit.lock();
  }
}

void IplikHavuzu::hepsiniBitir() {
  {
    std::lock_guard kilit(mu_);
    if (kapali_ && !toplayici_.joinable() && iplikler_.empty()) return;
    kapali_ = true;
    for (auto& iptal : etkin_) iptal.request_stop();
    isVar_.notify_all();
    ayrilan_.notify_all();
  }
  if (toplayici_.joinable()) toplayici_.join();
  // Queued work still runs, with its stop already fired, so that each gets its answer;
  // the threads leave once the queue is empty.
  std::list<Iplik> kalanlar;
  {
    std::lock_guard kilit(mu_);
    kalanlar.splice(kalanlar.end(), iplikler_);
  }
  for (auto& i : kalanlar) i.iplik.join();
}

std::size_t IplikHavuzu::sayi() const {
  std::lock_guard kilit(mu_);
  return etkin_.size();
}

std::size_t IplikHavuzu::iplikSayisi() const {
  std::lock_guard kilit(mu_);
  return iplikler_.size();
}

}  // namespace varnik::http::detay
