/*
 * Keeps running totals, per-kind figures and a short history of scale operations, all guarded by
 * one mutex. A `Bekleyen` raises the waiting count when it is made and lowers it exactly once,
 * either in `bitir`, which also records the result, or in its destructor, which records nothing.
 * Readers get copies made under the lock, so they can format them without holding it.
 */
#include "internal/api/islem_kaydi.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "internal/ortak/alinti.hpp"

namespace varnik::api {

std::string_view islemAdi(IslemTuru tur) {
  switch (tur) {
    case IslemTuru::UrunGonder: return "urunGonder";
    case IslemTuru::TumunuSil: return "tumunuSil";
    case IslemTuru::BilgiAl: break;
  }
  return "bilgiAl";
}

std::optional<IslemSonucu> islemSonucu(unsigned durum) {
  switch (durum) {
    case 200: return IslemSonucu::Basarili;
    case 502: return IslemSonucu::Basarisiz;
    case 503: return IslemSonucu::HazirDegil;
    default: return std::nullopt;
  }
}

std::string_view sonucAdi(IslemSonucu sonuc) {
  switch (sonuc) {
    case IslemSonucu::Basarili: return "basarili";
    case IslemSonucu::Basarisiz: return "basarisiz";
    case IslemSonucu::HazirDegil: break;
  }
  return "hazirDegil";
}

namespace {

// The position in the list is the index into `turlar_`. A kind missing from the list would yield
// the list's size, one past the last valid index, so a new kind must be added there too.
std::size_t sira(IslemTuru tur) {
  return static_cast<std::size_t>(std::find(kIslemTurleri.begin(), kIslemTurleri.end(), tur) - kIslemTurleri.begin());
}

std::size_t sira(IslemSonucu sonuc) {
  return static_cast<std::size_t>(std::find(kIslemSonuclari.begin(), kIslemSonuclari.end(), sonuc) -
                                  kIslemSonuclari.begin());
}

// The class of a duration: the first bound it does not exceed, or the one beyond them all.
std::size_t sureSinifi(std::chrono::milliseconds sure) {
  const auto& s = IslemKaydi::kSureSinirlariMs;
  // A bound belongs to its own class: 50 ms gives 0, 51 ms gives 1, and 120001 ms gives 11, the
  // extra last slot.
  return static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), sure.count()) - s.begin());
}

}  // namespace

std::string teraziAdi(std::string_view ip, int port) { return fmt::format("{}:{}", ip, port); }

IslemKaydi::Bekleyen::Bekleyen(std::shared_ptr<IslemKaydi> kayit) : kayit_(std::move(kayit)) {
  std::lock_guard k(kayit_->mu_);
  ++kayit_->bekleyen_;
}

IslemKaydi::Bekleyen::~Bekleyen() {
  // Empty after `bitir`, which has already lowered the count.
  if (!kayit_) return;
  std::lock_guard k(kayit_->mu_);
  --kayit_->bekleyen_;
}

void IslemKaydi::Bekleyen::bitir(IslemSatiri satir) {
  if (!kayit_) return;
  // Moving the pointer out makes a second call and the destructor return early. The local is
  // declared before the lock, so the mutex is released before the record can be destroyed.
  const std::shared_ptr<IslemKaydi> kayit = std::move(kayit_);
  // A message may carry what a client sent; the record keeps a bounded part of it.
  if (satir.mesaj.size() > kMesajSiniri) satir.mesaj = baytlaKisalt(satir.mesaj, kMesajSiniri);
  std::lock_guard k(kayit->mu_);
  --kayit->bekleyen_;
  ++kayit->toplam_;
  TurSayilari& tur = kayit->turlar_[sira(satir.islem)];
  ++tur.sayi;
  tur.toplamSure += satir.sure;
  ++tur.sureSiniflari[sureSinifi(satir.sure)];
  if (const auto sonuc = islemSonucu(satir.durum)) {
    ++tur.sonuclar[sira(*sonuc)];
    switch (*sonuc) {
      case IslemSonucu::Basarili: ++kayit->basarili_; break;
      case IslemSonucu::Basarisiz: ++kayit->basarisiz_; break;
      case IslemSonucu::HazirDegil: ++kayit->hazirDegil_; break;
    }
  }
  // Moved only now, because the steps above still read its fields. The 51st row pushes out the
  // oldest.
  kayit->son_.push_front(std::move(satir));
  if (kayit->son_.size() > kSonIslemSiniri) kayit->son_.pop_back();
}

std::array<IslemKaydi::TurSayilari, kIslemTurleri.size()> IslemKaydi::turSayilari() const {
  std::lock_guard k(mu_);
  return turlar_;
}

IslemKaydi::Goruntu IslemKaydi::goruntu() const {
  std::lock_guard k(mu_);
  // Filled by position, so the order must follow the fields of `Goruntu`.
  return Goruntu{toplam_, basarili_, basarisiz_, hazirDegil_, bekleyen_, {son_.begin(), son_.end()}};
}

}  // namespace varnik::api
