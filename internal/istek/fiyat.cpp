#include "internal/istek/fiyat.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "internal/istek/mesajlar.hpp"
#include "internal/model/varsayilan.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

std::size_t rakamlariGec(std::string_view s, std::size_t i) noexcept {
  while (i < s.size() && ondalikRakamMi(s[i])) ++i;
  return i;
}

// Decimal position of the leading non-zero digit of a JSON number: the value lies in
// [10^(m-1), 10^m). Saturates, so an exponent of any length is safe. Zero gives 0.
std::int64_t ondalikBuyukluk(std::string_view s) noexcept {
  constexpr std::int64_t kDoyma = 1'000'000'000;
  std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::int64_t buyukluk = 0;
  bool sifirDisi = false;
  const std::size_t tamSon = rakamlariGec(s, i);
  for (std::size_t k = i; k < tamSon; ++k) {
    if (s[k] != '0') sifirDisi = true;
    if (sifirDisi) buyukluk = std::min(buyukluk + 1, kDoyma);
  }
  i = tamSon;
  if (i < s.size() && s[i] == '.') {
    const std::size_t kesirSon = rakamlariGec(s, ++i);
    for (; !sifirDisi && i < kesirSon; ++i) {
      if (s[i] != '0') sifirDisi = true;
      else buyukluk = std::max(buyukluk - 1, -kDoyma);
    }
    i = kesirSon;
  }
  if (!sifirDisi) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool eksi = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::int64_t us = 0;
    for (; i < s.size() && ondalikRakamMi(s[i]); ++i) us = std::min(us * 10 + (s[i] - '0'), kDoyma);
    buyukluk += eksi ? -us : us;
  }
  return buyukluk;
}

}  // namespace

bool jsonSayisiMi(std::string_view s) noexcept {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || !ondalikRakamMi(s[i])) return false;
  i = (s[i] == '0') ? i + 1 : rakamlariGec(s, i);
  if (i < s.size() && s[i] == '.') {
    const std::size_t bas = ++i;
    i = rakamlariGec(s, i);
    if (i == bas) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t bas = i;
    i = rakamlariGec(s, i);
    if (i == bas) return false;
  }
  return i == s.size();
}

Sonuclu<std::string> fiyatYazi(std::string_view sayi) {
  sayi = kirp(sayi);
  if (sayi.empty()) return std::string(model::kFiyatVarsayilani);
  // from_chars alone would also take "inf", "nan" and hex-looking forms.
  if (!jsonSayisiMi(sayi)) return hataDon(kFiyatGecersiz);

  double deger = 0;
  const auto [son, hata] = std::from_chars(sayi.data(), sayi.data() + sayi.size(), deger);
  if (hata == std::errc::result_out_of_range) {
    // from_chars leaves the value alone and does not say which way it fell out of range;
    // the number's decimal magnitude does.
    if (ondalikBuyukluk(sayi) > 0) return hataDon(kFiyatGecersiz);
    deger = sayi[0] == '-' ? -0.0 : 0.0;
  } else if (hata != std::errc() || son != sayi.data() + sayi.size()) {
    return hataDon(kFiyatGecersiz);
  }

  // The largest double has 309 integer digits.
  std::array<char, 320> tampon;
  const auto yazim = std::to_chars(tampon.data(), tampon.data() + tampon.size(), deger,
                                   std::chars_format::fixed, 2);
  if (yazim.ec != std::errc()) return hataDon(kFiyatGecersiz);
  return std::string(tampon.data(), yazim.ptr);
}

}  // namespace varnik::istek
