#include "internal/http/kuyruk.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "internal/ortak/baglam.hpp"
#include "internal/ortak/log.hpp"

namespace varnik::http {

namespace {

// What a producer's work or refusal throws ends here: it runs on a queue thread or inside
// a stop callback, where an exception would end the process.
template <class F>
void korunarak(const char* ne, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    try {
      loglaf("http: ertelenmiş iş {} beklenmeyen hata: {}", ne, e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      loglaf("http: ertelenmiş iş {} beklenmeyen hata", ne);
    } catch (...) {
    }
  }
}

}  // namespace

IsKuyrugu::IsKuyrugu(std::size_t eszamanli, std::size_t bekleyenSiniri)
    : eszamanli_(eszamanli), bekleyenSiniri_(bekleyenSiniri) {}

IsKuyrugu::~IsKuyrugu() { hepsiniBitir(); }

void IsKuyrugu::Dusurucu::operator()() const noexcept { kuyruk->dusur(*giris); }

bool IsKuyrugu::yuvaAl() {
  if (eszamanli_ != 0 && dongu_ >= eszamanli_) return false;
  ++dongu_;
  return true;
}

Durum IsKuyrugu::ekle(std::stop_source iptal, std::function<void()> is, Reddet reddet) {
  auto giris = std::make_shared<Giris>();
  giris->iptal = iptal;
  giris->is = std::move(is);
  giris->reddet = std::move(reddet);
  {
    std::lock_guard k(mu_);
    if (durdu_) return hataDon("sunucu kapanıyor");
    if (kuyruk_.size() + hazirlanan_ >= bekleyenSiniri_) {
      return hataDon(fmt::format("istek kuyruğu dolu: {} istek sırada bekliyor", kuyruk_.size() + hazirlanan_));
    }
    ++hazirlanan_;
  }
  // Outside mu_: when the source has fired already, the drop runs here and now.
  giris->izleyici.emplace(iptal.get_token(), Dusurucu{this, giris.get()});
  bool yeniDongu = false;
  {
    std::lock_guard k(mu_);
    --hazirlanan_;
    if (giris->evre == Evre::Dusuruldu) return hataDon(kIptalEdildi);
    if (durdu_) {
      giris->evre = Evre::Dusuruldu;
      return hataDon("sunucu kapanıyor");
    }
    giris->evre = Evre::Bekliyor;
    giris->yer = kuyruk_.insert(kuyruk_.end(), giris);
    yeniDongu = yuvaAl();
  }
  if (!yeniDongu) return {};
  auto basladi = iplikler_.baslat(std::stop_source(), [this] { calis(); });
  if (basladi) return {};

  // No thread for the new loop. The loops already running reach the queued work; with
  // none, nobody would, and all of it is refused.
  std::vector<std::shared_ptr<Giris>> reddedilenler;
  bool bizimki = false;
  {
    std::lock_guard k(mu_);
    --dongu_;
    if (dongu_ > 0) return {};
    for (auto& r : kuyruk_) {
      r->evre = Evre::Dusuruldu;
      if (r == giris) {
        bizimki = true;
      } else {
        reddedilenler.push_back(std::move(r));
      }
    }
    kuyruk_.clear();
  }
  for (auto& r : reddedilenler) {
    r->izleyici.reset();
    if (r->reddet) korunarak("reddedilirken", [&] { r->reddet(basladi.error()); });
  }
  if (bizimki) return hataDon(basladi.error());
  return {};  // dropped meanwhile, and refused by that
}

void IsKuyrugu::dusur(Giris& giris) noexcept {
  std::shared_ptr<Giris> tut;  // last to go: it may end this very entry
  Reddet reddet;
  std::function<void()> is;
  {
    std::lock_guard k(mu_);
    if (giris.evre == Evre::Hazirlaniyor) {
      giris.evre = Evre::Dusuruldu;  // ekle answers for it
      return;
    }
    if (giris.evre != Evre::Bekliyor) return;  // begun: it sees the stop itself
    giris.evre = Evre::Dusuruldu;
    tut = *giris.yer;
    kuyruk_.erase(giris.yer);
    reddet = std::move(giris.reddet);
    is = std::move(giris.is);
  }
  is = nullptr;  // what the work holds goes now, not at its turn
  if (reddet) korunarak("reddedilirken", [&] { reddet(Hata(kIptalEdildi)); });
}

void IsKuyrugu::calis() {
  std::unique_lock k(mu_);
  for (;;) {
    if (kuyruk_.empty() || durdu_) {
      --dongu_;
      return;
    }
    std::shared_ptr<Giris> giris = std::move(kuyruk_.front());
    kuyruk_.pop_front();
    giris->evre = Evre::Basladi;
    giris->yer = calisanlar_.insert(calisanlar_.end(), giris);
    ++calisan_;
    k.unlock();
    // A drop already running on another thread ends first; it finds the work begun.
    giris->izleyici.reset();
    korunarak("çalışırken", [&] { giris->is(); });
    giris->is = nullptr;
    k.lock();
    --calisan_;
    calisanlar_.erase(giris->yer);
    k.unlock();
    giris.reset();  // whatever the entry still holds goes outside the lock
    k.lock();
  }
}

void IsKuyrugu::durdur() {
  std::lock_guard k(mu_);
  durdu_ = true;
}

void IsKuyrugu::hepsiniBitir() {
  std::vector<std::stop_source> atesle;
  {
    std::lock_guard k(mu_);
    durdu_ = true;
    for (const auto& r : kuyruk_) atesle.push_back(r->iptal);
    for (const auto& r : calisanlar_) atesle.push_back(r->iptal);
  }
  // Waiting work is dropped and refused, running work sees its stop.
  for (auto& s : atesle) s.request_stop();
  iplikler_.hepsiniBitir();
}

std::size_t IsKuyrugu::bekleyen() const {
  std::lock_guard k(mu_);
  return kuyruk_.size();
}

std::size_t IsKuyrugu::calisan() const {
  std::lock_guard k(mu_);
  return calisan_;
}

}  // namespace varnik::http
