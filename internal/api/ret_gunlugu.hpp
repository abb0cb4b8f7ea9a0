#pragma once
// The log of requests turned away by their headers (another site's page, a prefetch, a
// name the bridge does not know), rate-limited (seyrek_gunluk.hpp) and with the headers
// that decided it.

#include <string>
#include <string_view>

#include "internal/api/seyrek_gunluk.hpp"
#include "internal/http/tipler.hpp"

namespace varnik::api {

class RetGunlugu {
 public:
  using Saat = SeyrekGunluk::Saat;
  using SaatOku = SeyrekGunluk::SaatOku;
  using Yazici = SeyrekGunluk::Yazici;

  static constexpr std::chrono::minutes kAralik = SeyrekGunluk::kAralik;

  // `neden` begins each line; the clock and the writer are the process's own unless a
  // test hands in others.
  explicit RetGunlugu(SaatOku saat = &Saat::now, Yazici yazici = {},
                      std::string neden = "başka bir siteden gelen istek reddedildi");

  // Counts one refused request and writes a line when one is due. Any thread.
  void kaydet(const http::HttpIstek& istek);

 private:
  std::string neden_;
  SeyrekGunluk gunluk_;
};

}  // namespace varnik::api
