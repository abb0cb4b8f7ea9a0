#pragma once
// Every reason a request is refused for while it is read: its body, its products, its
// headers. Clients match on these texts, so they live in one place and are used exactly
// as they stand; the API's own answers list them beside the rest (api/mesajlar.hpp).

namespace varnik::istek {

inline constexpr const char* kGovdeCokBuyuk = "istek gövdesi çok büyük";
inline constexpr const char* kGecersizGovde = "geçersiz istek gövdesi";
inline constexpr const char* kIpZorunlu = "ip zorunlu";
inline constexpr const char* kGecersizIPv4 = "geçerli bir IPv4 adresi gerekli";
inline constexpr const char* kPortAraligi = "port 1 ile 65535 arasında olmalı";
inline constexpr const char* kPluNoZorunlu = "pluNo zorunlu";
inline constexpr const char* kFiyatGecersiz = "fiyat geçersiz";
inline constexpr const char* kUrunListesiBos = "gönderilecek ürün listesi boş";
// Memory ran out while a body was read or its products prepared.
inline constexpr const char* kBellekYetersiz = "bellek yetersiz";
// Stored deliveries.
inline constexpr const char* kGecersizAnahtar = "Idempotency-Key 1 ile 255 arasında görünür ASCII karakter olmalı";
// Followed by the name as sent.
inline constexpr const char* kDesteklenmeyenKume = "desteklenmeyen karakter kümesi: ";
inline constexpr const char* kDesteklenmeyenKodlama = "desteklenmeyen içerik kodlaması: ";

}  // namespace varnik::istek
