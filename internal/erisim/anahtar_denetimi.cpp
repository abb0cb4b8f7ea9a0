#include "internal/erisim/anahtar_denetimi.hpp"

#include <algorithm>
#include <utility>

#include "internal/ortak/metin.hpp"

namespace varnik::erisim {

bool sabitZamandaEsit(std::string_view gelen, std::string_view beklenen) noexcept {
  if (beklenen.empty()) return false;
  // Every byte of `gelen` is compared with some byte of the key and the differences are
  // gathered without a branch; the length counts as one more difference.
  volatile unsigned char fark = gelen.size() == beklenen.size() ? 0 : 1;
  for (std::size_t i = 0; i < gelen.size(); ++i) {
    fark = fark | static_cast<unsigned char>(gelen[i] ^ beklenen[i % beklenen.size()]);
  }
  return fark == 0;
}

std::optional<std::string_view> bearerDegeri(std::string_view authorization) noexcept {
  constexpr std::string_view kSema = "Bearer";
  if (authorization.size() <= kSema.size() || !asciiHarfsizEsit(authorization.substr(0, kSema.size()), kSema)) {
    return std::nullopt;
  }
  std::string_view deger = authorization.substr(kSema.size());
  if (deger.front() != ' ' && deger.front() != '\t') return std::nullopt;
  while (!deger.empty() && (deger.front() == ' ' || deger.front() == '\t')) deger.remove_prefix(1);
  while (!deger.empty() && (deger.back() == ' ' || deger.back() == '\t')) deger.remove_suffix(1);
  if (deger.empty()) return std::nullopt;
  return deger;
}

AnahtarDenetimi::AnahtarDenetimi(std::string anahtar, SaatOku saat)
    : anahtar_(std::move(anahtar)), saat_(std::move(saat)) {}

bool AnahtarDenetimi::bitti(const Kayit& k, Saat::time_point simdi) const {
  if (k.kilitBitisi) return simdi >= *k.kilitBitisi;
  return simdi - k.ilkHata >= kPencere;
}

namespace {
std::chrono::seconds kalanSaniye(AnahtarDenetimi::Saat::duration kalan) {
  return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(kalan));
}
}  // namespace

AnahtarDenetimi::Karar AnahtarDenetimi::denetle(const std::optional<std::string>& authorization,
                                                const std::string& adres) {
  if (!authorization) return Karar{Sonuc::Eksik};
  const auto token = bearerDegeri(*authorization);
  // The comparison comes before the lock and whatever the table says, so its time tells
  // nothing of either; the right key never waits for the table.
  if (token && sabitZamandaEsit(*token, anahtar_)) return Karar{Sonuc::Gecerli};

  std::lock_guard k(mu_);
  const auto simdi = saat_();
  if (genelBasi_ && simdi - *genelBasi_ >= kPencere) {
    genelBasi_.reset();
    genelSayi_ = 0;
    // Once a minute at most: what has ended goes, so the table holds only the addresses of
    // the last few minutes' counted keys.
    std::erase_if(tablo_, [&](const auto& g) { return bitti(g.second, simdi); });
  }
  auto bulunan = tablo_.find(adres);
  if (bulunan != tablo_.end() && bitti(bulunan->second, simdi)) {
    tablo_.erase(bulunan);
    bulunan = tablo_.end();
  }
  if (bulunan != tablo_.end() && bulunan->second.kilitBitisi) {
    return Karar{Sonuc::Kilitli, 0, kalanSaniye(*bulunan->second.kilitBitisi - simdi)};
  }
  if (genelSayi_ >= kGenelSinir) return Karar{Sonuc::Kilitli, 0, kalanSaniye(*genelBasi_ + kPencere - simdi), true};
  // A value that is no Bearer token asks for the key; it is no guess at it.
  if (!token) return Karar{Sonuc::Eksik};

  if (!genelBasi_) genelBasi_ = simdi;
  ++genelSayi_;
  if (bulunan == tablo_.end()) {
    bulunan = tablo_.emplace(adres, Kayit{simdi, 0, std::nullopt}).first;
  }
  Kayit& kayit = bulunan->second;
  ++kayit.sayi;
  if (kayit.sayi >= kHataSiniri) kayit.kilitBitisi = simdi + kKilitSuresi;
  return Karar{Sonuc::Gecersiz, kayit.sayi};
}

std::size_t AnahtarDenetimi::tabloBoyu() const {
  std::lock_guard k(mu_);
  return tablo_.size();
}

}  // namespace varnik::erisim
