#pragma once
// A refusal of the gate: its status, the message callers compare and the headers it goes
// with. The gate decides; the API writes it as its own error answer, so every refusal
// looks like every other answer of the API.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::erisim {

inline constexpr const char* kBaskaSiteReddi = "başka bir siteden gelen istek reddedildi";
// Followed by the name as sent.
inline constexpr const char* kTaninmayanSunucuAdi = "tanınmayan sunucu adı: ";
inline constexpr const char* kAnahtarGerekli = "erişim anahtarı gerekli";
inline constexpr const char* kAnahtarGecersiz = "erişim anahtarı geçersiz";
inline constexpr const char* kCokFazlaHataliAnahtar = "çok fazla hatalı anahtar; bir dakika sonra yeniden deneyin";

struct Ret {
  unsigned durum = 403;
  std::string mesaj;
  std::vector<http::Baslik> basliklar;
};

// How the API writes a refusal.
using RetYaniti = std::function<http::HttpYanit(const Ret&)>;

// 403 for a web page of another site (see koken.hpp).
Ret baskaSiteReddi();
// 403 for a Host that names no name of this computer's; the name quoted by its beginning.
Ret taninmayanSunucuAdiReddi(std::string_view ad);
// 401 for a request without the access key, or with a wrong one; 429 for an address
// locked out after too many wrong keys, or for any while wrong keys from everywhere are
// over their limit, with Retry-After.
Ret anahtarGerekliReddi();
Ret anahtarGecersizReddi();
Ret cokFazlaHataliAnahtarReddi(std::chrono::seconds kalan);

}  // namespace varnik::erisim
