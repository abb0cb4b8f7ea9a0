#include "internal/ortak/baglam.hpp"

#include <algorithm>

namespace varnik {

Baglam::Baglam(std::stop_token iptal, Saat::time_point sonAn) : iptal_(std::move(iptal)), sonAn_(sonAn) {
  if (!iptal_.stop_possible()) return;
  iz_ = std::make_shared<IptalIzi>();
  // Runs at once when the token has already fired.
  iz_->izleyici.emplace(iptal_, IptalKaydedici{&iz_->ani});
}

Baglam::Saat::time_point Baglam::IptalAni::kaydet(Saat::time_point simdi) {
  auto beklenen = Saat::time_point::max().time_since_epoch().count();
  if (an.compare_exchange_strong(beklenen, simdi.time_since_epoch().count())) return simdi;
  return Saat::time_point(Saat::duration(beklenen));
}

Baglam Baglam::sureli(const Baglam& ust, Saat::duration sure) {
  const auto simdi = Saat::now();
  Baglam alt = ust;
  if (alt.sonAn_ - simdi > sure) alt.sonAn_ = simdi + sure;
  return alt;
}

Baglam Baglam::sonAnli(const Baglam& ust, Saat::time_point sonAn) {
  Baglam alt = ust;
  alt.sonAn_ = std::min(alt.sonAn_, sonAn);
  return alt;
}

std::optional<Hata> Baglam::hata() const {
  const auto simdi = Saat::now();
  const bool sureDoldu = sonAn_ != Saat::time_point::max() && simdi >= sonAn_;
  if (iptal_.stop_requested()) {
    // The token fires before its callbacks run; a moment not yet recorded is now, and
    // whoever records first fixes it for every later look.
    const auto iptalAni = iz_ ? iz_->ani.kaydet(simdi) : simdi;
    if (iptalAni < sonAn_) return Hata(kIptalEdildi);
    return Hata(kSureDoldu);
  }
  if (sureDoldu) return Hata(kSureDoldu);
  return std::nullopt;
}

}  // namespace varnik
