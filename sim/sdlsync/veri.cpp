/*
 * Stores record items, packs of finished lines and the last error text, each object under its own
 * mutex. Pushing a record formats it at once, so later changes to the record do not reach the
 * pack.
 */
#include "sim/sdlsync/veri.hpp"

#include <algorithm>

#include "sim/sdlsync/paket_bicimi.hpp"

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

void VeriKaydi::satirEkle(std::string& hedef) const {
  std::lock_guard kilit(mu_);
  kayitSatiriEkle(hedef, alanlar_);
}

namespace {
constexpr std::size_t kParca = 64 * 1024;
}

void VeriPaketi::ekle(const VeriKaydi& kayit) {
  std::lock_guard kilit(mu_);
  if (parcalar_.empty() || parcalar_.back().size() >= kParca) {
    parcalar_.emplace_back().reserve(kParca + kParca / 4);
  }
  // Takes the record's lock while the pack's is held; code needing both must keep this order. A
  // line is never split, so a piece may pass 65536 bytes, and the reserve leaves 16 KiB for that.
  kayit.satirEkle(parcalar_.back());
  ++sayi_;
}

}  // namespace varnik::sim
