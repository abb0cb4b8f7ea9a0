#include "sim/sdlsync/veri.hpp"

#include <algorithm>

namespace varnik::sim {

void SonHataMetni::koy(std::optional<std::string> metin) {
  std::lock_guard kilit(mu_);
  metin_ = std::move(metin);
}

const char* SonHataMetni::adres() const {
  std::lock_guard kilit(mu_);
  return metin_ ? metin_->c_str() : nullptr;
}

void VeriKaydi::alanYaz(std::int32_t no, std::string deger) {
  std::lock_guard kilit(mu_);
  auto it = std::find_if(alanlar_.begin(), alanlar_.end(), [no](const Alan& a) { return a.no == no; });
  if (it != alanlar_.end()) {
    it->deger = std::move(deger);
  } else {
    alanlar_.push_back({no, std::move(deger)});
  }
}

UrunKaydi VeriKaydi::kopya() const {
  std::lock_guard kilit(mu_);
  return alanlar_;
}

void VeriPaketi::ekle(UrunKaydi kayit) {
  std::lock_guard kilit(mu_);
  kayitlar_.push_back(std::move(kayit));
}

}  // namespace varnik::sim
