/*
 * Splits listen address text into host and port along two paths: a bracketed host ends at its
 * closing bracket, a plain one at the last colon. Both paths meet in the same bracket check and
 * number parse of the port, and the first broken rule decides the error. The host is not checked
 * to be a real address or name.
 */
#include "internal/http/dinleme_adresi.hpp"

#include <charconv>

namespace varnik::http::detay {

namespace {

Sonuclu<std::uint16_t> portCozumle(std::string_view metin) {
  if (metin.empty()) return hataDon("port eksik");
  unsigned deger = 0;
  const auto* son = metin.data() + metin.size();
  // Only plain digits: from_chars alone would also take a leading minus sign.
  const bool rakamlar = metin.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [nerede, hata] = std::from_chars(metin.data(), son, deger);
  // "70000" parses but fails the range, and a number too large for unsigned sets hata. The range
  // test has to precede the cast, which would turn 65536 into port 0.
  if (!rakamlar || hata != std::errc() || nerede != son || deger > 65535) {
    return hataDon("port geçersiz \"" + std::string(metin) + "\"");
  }
  return static_cast<std::uint16_t>(deger);
}

}  // namespace

Sonuclu<DinlemeAdresi> dinlemeAdresiAyir(std::string_view adres) {
  std::string_view makine;
  std::string_view port;
  if (adres.starts_with('[')) {
    const auto kapanis = adres.find(']');
    if (kapanis == std::string_view::npos) return hataDon("']' eksik");
    makine = adres.substr(1, kapanis - 1);
    const auto kalan = adres.substr(kapanis + 1);
    if (kalan.empty()) return hataDon("port eksik");
    if (kalan.front() != ':') return hataDon("']' işaretinden sonra ':' bekleniyordu");
    port = kalan.substr(1);
    if (makine.find('[') != std::string_view::npos) return hataDon("beklenmeyen '['");
  } else {
    const auto ayrac = adres.rfind(':');
    if (ayrac == std::string_view::npos) return hataDon("port eksik");
    makine = adres.substr(0, ayrac);
    port = adres.substr(ayrac + 1);
    // The split took the last colon, so one still left in the host means several: "::1:80" leaves
    // "::1" here.
    if (makine.find(':') != std::string_view::npos) {
      return hataDon("adreste birden çok ':' var (IPv6 adresi köşeli parantez içinde yazılır)");
    }
    if (makine.find_first_of("[]") != std::string_view::npos) return hataDon("beklenmeyen '[' ya da ']'");
  }
  if (port.find_first_of("[]") != std::string_view::npos) return hataDon("beklenmeyen '[' ya da ']'");
  auto numara = portCozumle(port);
  if (!numara) return hataDon(numara.error());
  return DinlemeAdresi{std::string(makine), *numara};
}

}  // namespace varnik::http::detay
