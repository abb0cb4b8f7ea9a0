#pragma once
// Every message the API answers with. Clients match on these texts, so they live in one
// place and are used exactly as they stand: the API's own here, and beside them those of
// the gate, of reading a request and of an outcome, written in the rooms below that need
// them.

#include "internal/erisim/ret.hpp"
#include "internal/istek/mesajlar.hpp"
#include "internal/model/yanit_mesaji.hpp"

namespace varnik::api {

using erisim::kAnahtarGecersiz;
using erisim::kAnahtarGerekli;
using erisim::kBaskaSiteReddi;
using erisim::kCokFazlaHataliAnahtar;
using erisim::kTaninmayanSunucuAdi;
using istek::kBellekYetersiz;
using istek::kDesteklenmeyenKodlama;
using istek::kDesteklenmeyenKume;
using istek::kFiyatGecersiz;
using istek::kGecersizAnahtar;
using istek::kGecersizGovde;
using istek::kGecersizIPv4;
using istek::kGovdeCokBuyuk;
using istek::kIpZorunlu;
using istek::kPluNoZorunlu;
using istek::kPortAraligi;
using istek::kUrunListesiBos;
using model::kServisHazirDegil;
using model::kTeraziBasarisiz;

// Stored deliveries.
inline constexpr const char* kAnahtarCakismasi = "bu anahtarla başka bir istek kabul edilmiş";
inline constexpr const char* kIsBulunamadi = "iş bulunamadı";
inline constexpr const char* kIsIptalEdilemez = "yalnız bekleyen bir iş iptal edilebilir";
inline constexpr const char* kGecersizDurumSuzgeci = "durum bekliyor, calisiyor, tamamlandi, basarisiz ya da iptal olmalı";
inline constexpr const char* kGecersizTeraziSuzgeci = "terazi ip:port biçiminde olmalı";
inline constexpr const char* kGecersizSinir = "limit 1 ile 500 arasında olmalı";
inline constexpr const char* kTeraziKaydiYok = "terazinin kaydı yok";
// The HTTP server's own refusals: a request it cannot parse or frame, headers over its limit.
inline constexpr const char* kGecersizHttpIstegi = "geçersiz HTTP isteği";
inline constexpr const char* kBasliklarCokBuyuk = "istek başlıkları çok büyük";

}  // namespace varnik::api
