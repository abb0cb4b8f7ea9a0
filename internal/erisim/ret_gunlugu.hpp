#pragma once
// The log of requests turned away by their headers (another site's page, a prefetch, a
// name the bridge does not know): the first one in full, then at most one line a minute
// with how many came since, so a hostile page that keeps sending cannot fill the disk.

#include <functional>
#include <string>
#include <string_view>

#include "internal/http/tipler.hpp"
#include "internal/ortak/seyrek_satir.hpp"

namespace varnik::erisim {

class RetGunlugu {
 public:
  using Saat = SeyrekSatir::Saat;
  using SaatOku = SeyrekSatir::SaatOku;
  using Yazici = std::function<void(std::string_view satir)>;

  static constexpr auto kAralik = SeyrekSatir::kAralik;

  // `neden` begins each line; the clock and the writer are the process's own unless a
  // test hands in others.
  explicit RetGunlugu(SaatOku saat = &Saat::now, Yazici yazici = {},
                      std::string neden = "başka bir siteden gelen istek reddedildi");

  // Counts one refused request and writes a line when one is due. Any thread; the lock is
  // held only for the count, never while writing.
  void kaydet(const http::HttpIstek& istek);

 private:
  std::string neden_;
  SeyrekSatir seyrek_;
  Yazici yazici_;
};

}  // namespace varnik::erisim
