#include "internal/http/kuyruk.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "internal/ortak/baglam.hpp"

namespace varnik::http::detay {

IsKuyrugu::IsKuyrugu(std::size_t eszamanli, std::size_t bekleyenSiniri)
    : eszamanli_(eszamanli), bekleyenSiniri_(bekleyenSiniri) {}

IsKuyrugu::~IsKuyrugu() { hepsiniBitir(); }

void IsKuyrugu::Dusurucu::operator()() const noexcept { kuyruk->dusur(*kayit); }

bool IsKuyrugu::yuvaAl() {
  if (eszamanli_ != 0 && dongu_ >= eszamanli_) return false;
  ++dongu_;
  return true;
}

Durum IsKuyrugu::ekle(std::stop_source iptal, std::function<void()> is, Reddet reddet) {
  auto kayit = std::make_shared<Kayit>();
  kayit->iptal = iptal;
  kayit->is = std::move(is);
  kayit->reddet = std::move(reddet);
  {
    std::lock_guard k(mu_);
    if (kapali_) return hataDon("sunucu kapanıyor");
    if (kuyruk_.size() + hazirlanan_ >= bekleyenSiniri_) {
      return hataDon(fmt::format("istek kuyruğu dolu: {} istek sırada bekliyor", kuyruk_.size() + hazirlanan_));
    }
    ++hazirlanan_;
  }
  // Outside mu_: when the source has fired already, the drop runs here and now.
  kayit->izleyici.emplace(iptal.get_token(), Dusurucu{this, kayit.get()});
  bool yeniDongu = false;
  {
    std::lock_guard k(mu_);
    --hazirlanan_;
    if (kayit->evre == Evre::Dusuruldu) return hataDon(kIptalEdildi);
    if (kapali_) {
      kayit->evre = Evre::Dusuruldu;
      return hataDon("sunucu kapanıyor");
    }
    kayit->evre = Evre::Bekliyor;
    kayit->yer = kuyruk_.insert(kuyruk_.end(), kayit);
    yeniDongu = yuvaAl();
  }
  if (!yeniDongu) return {};
  auto basladi = iplikler_.baslat(std::stop_source(), [this] { calis(); });
  if (basladi) return {};

  // No thread for the new loop. The loops already running reach the queued work; with
  // none, nobody would, and all of it is refused.
  std::vector<std::shared_ptr<Kayit>> reddedilenler;
  bool bizimki = false;
  {
    std::lock_guard k(mu_);
    --dongu_;
    if (dongu_ > 0) return {};
    for (auto& r : kuyruk_) {
      r->evre = Evre::Dusuruldu;
      if (r == kayit) {
        bizimki = true;
      } else {
        reddedilenler.push_back(std::move(r));
      }
    }
    kuyruk_.clear();
  }
  for (auto& r : reddedilenler) {
    r->izleyici.reset();
    if (r->reddet) r->reddet(basladi.error());
  }
  if (bizimki) return hataDon(basladi.error());
  return {};  // dropped meanwhile, and refused by that
}

void IsKuyrugu::dusur(Kayit& kayit) {
  std::shared_ptr<Kayit> tut;  // last to go: it may end this very record
  Reddet reddet;
  std::function<void()> is;
  {
    std::lock_guard k(mu_);
    if (kayit.evre == Evre::Hazirlaniyor) {
      kayit.evre = Evre::Dusuruldu;  // ekle answers for it
      return;
    }
    if (kayit.evre != Evre::Bekliyor) return;  // begun: it sees the stop itself
    kayit.evre = Evre::Dusuruldu;
    tut = *kayit.yer;
    kuyruk_.erase(kayit.yer);
    reddet = std::move(kayit.reddet);
    is = std::move(kayit.is);
  }
  is = nullptr;  // what the work holds goes now, not at its turn
  if (reddet) reddet(Hata(kIptalEdildi));
}

void IsKuyrugu::calis() {
  std::unique_lock k(mu_);
  for (;;) {
    if (kuyruk_.empty()) {
      --dongu_;
      return;
    }
    std::shared_ptr<Kayit> kayit = std::move(kuyruk_.front());
    kuyruk_.pop_front();
    kayit->evre = Evre::Basladi;
    kayit->yer = calisanlar_.insert(calisanlar_.end(), kayit);
    ++calisan_;
    k.unlock();
    // A drop already running on another thread ends first; it finds the work begun.
    kayit->izleyici.reset();
    kayit->is();
    kayit->is = nullptr;
    k.lock();
    --calisan_;
    calisanlar_.erase(kayit->yer);
    k.unlock();
    kayit.reset();  // whatever the record still holds goes outside the lock
    k.lock();
  }
}

void IsKuyrugu::hepsiniBitir() {
  std::vector<std::stop_source> atesle;
  {
    std::lock_guard k(mu_);
    kapali_ = true;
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

}  // namespace varnik::http::detay
