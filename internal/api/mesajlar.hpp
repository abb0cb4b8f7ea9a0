#pragma once
// Every message the API answers with. Clients match on these texts, so they live in one
// place and are used exactly as they stand.

namespace varnik::api {

inline constexpr const char* kGovdeCokBuyuk = "istek gövdesi çok büyük";
inline constexpr const char* kGecersizGovde = "geçersiz istek gövdesi";
inline constexpr const char* kIpZorunlu = "ip zorunlu";
inline constexpr const char* kGecersizIPv4 = "geçerli bir IPv4 adresi gerekli";
inline constexpr const char* kPortAraligi = "port 1 ile 65535 arasında olmalı";
inline constexpr const char* kPluNoZorunlu = "pluNo zorunlu";
inline constexpr const char* kFiyatGecersiz = "fiyat geçersiz";
inline constexpr const char* kUrunListesiBos = "gönderilecek ürün listesi boş";
inline constexpr const char* kServisHazirDegil = "servis hazır değil: ";
inline constexpr const char* kBellekYetersiz = "bellek yetersiz";
inline constexpr const char* kTeraziBasarisiz = "terazi işlemi başarısız";
// Stored deliveries.
inline constexpr const char* kGecersizAnahtar = "Idempotency-Key 1 ile 255 arasında görünür ASCII karakter olmalı";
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
inline constexpr const char* kBaskaSiteReddi = "başka bir siteden gelen istek reddedildi";
// Followed by the name as sent.
inline constexpr const char* kDesteklenmeyenKume = "desteklenmeyen karakter kümesi: ";
inline constexpr const char* kDesteklenmeyenKodlama = "desteklenmeyen içerik kodlaması: ";
inline constexpr const char* kTaninmayanSunucuAdi = "tanınmayan sunucu adı: ";
inline constexpr const char* kAnahtarGerekli = "erişim anahtarı gerekli";
inline constexpr const char* kAnahtarGecersiz = "erişim anahtarı geçersiz";
inline constexpr const char* kCokFazlaHataliAnahtar = "çok fazla hatalı anahtar; bir dakika sonra yeniden deneyin";

}  // namespace varnik::api
