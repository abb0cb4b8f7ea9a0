/*
 * Runs each piece of work on its own thread, while one collector thread joins those that have
 * ended. A work thread sets bitti under mu_ and signals cv_; topla then takes its handle out of
 * the list and joins it. hepsiniBitir sets kapali_, which turns new work away and ends the
 * collector, and joins whatever is left itself.
 */
#include "internal/api/http_isler.hpp"

#include <exception>
#include <string>
#include <vector>

namespace varnik::api::detay {

// The collector may run at once, so toplayici_ must stay the last member declared: topla uses the
// mutex, the condition variable and the list.
IsIplikleri::IsIplikleri() : toplayici_([this] { topla(); }) {}

IsIplikleri::~IsIplikleri() { hepsiniBitir(); }

Durum IsIplikleri::baslat(std::stop_source iptal, std::function<void()> is) {
  std::lock_guard kilit(mu_);
  if (kapali_) return hataDon("sunucu kapanıyor");
  auto kayit = kayitlar_.emplace(kayitlar_.end());
  kayit->iptal = std::move(iptal);
  try {
    // The new thread marks its record under mu_, which is held here until the thread
    // object has been stored.
    kayit->iplik = std::thread([this, kayit, is = std::move(is)] {
      is();
      std::lock_guard son(mu_);
      kayit->bitti = true;
      cv_.notify_all();
    });
  } catch (const std::exception& e) {
    // A record left without a running thread would make a later join throw.
    kayitlar_.erase(kayit);
    return hataDon(std::string("iş parçacığı başlatılamadı: ") + e.what());
  }
  return {};
}

void IsIplikleri::topla() {
  std::unique_lock kilit(mu_);
  for (;;) {
    cv_.wait(kilit, [this] {
      if (kapali_) return true;
      for (const auto& k : kayitlar_) {
        if (k.bitti) return true;
      }
      return false;
    });
    if (kapali_) return;
    std::vector<std::thread> bitenler;
    for (auto it = kayitlar_.begin(); it != kayitlar_.end();) {
      if (it->bitti) {
        bitenler.push_back(std::move(it->iplik));
        it = kayitlar_.erase(it);
      } else {
        ++it;
      }
    }
    // Joined without mu_, so baslat, sayi and other ending work need not wait.
    kilit.unlock();
    for (auto& t : bitenler) t.join();
    kilit.lock();
  }
}

void IsIplikleri::hepsiniBitir() {
  {
    std::lock_guard kilit(mu_);
    if (kapali_ && !toplayici_.joinable() && kayitlar_.empty()) return;
    kapali_ = true;
    for (auto& k : kayitlar_) k.iptal.request_stop();
    cv_.notify_all();
  }
  if (toplayici_.joinable()) toplayici_.join();
  std::list<Kayit> kalanlar;
  {
    std::lock_guard kilit(mu_);
    // splice moves the nodes themselves, so the iterator held by each work thread stays valid. The
    // joins come after the unlock because a thread needs mu_ to set bitti.
    kalanlar.splice(kalanlar.end(), kayitlar_);
  }
  for (auto& k : kalanlar) k.iplik.join();
}

std::size_t IsIplikleri::sayi() const {
  std::lock_guard kilit(mu_);
  return kayitlar_.size();
}

}  // namespace varnik::api::detay
