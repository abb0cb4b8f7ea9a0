#include "internal/erisim/ret_gunlugu.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "internal/ortak/log.hpp"

namespace varnik::erisim {
namespace {

// A header as the page sent it, quoted; cut short and with every byte outside printable
// ASCII written as \xNN, since the page chose it and the log must stay one plain line.
std::string degerMetni(const std::optional<std::string>& deger) {
  constexpr std::size_t kEnCok = 200;
  if (!deger) return "yok";
  std::string s = "\"";
  for (std::size_t i = 0; i < deger->size() && i < kEnCok; ++i) {
    const auto c = static_cast<unsigned char>((*deger)[i]);
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      s += fmt::format("\\x{:02x}", c);
    } else {
      s.push_back(static_cast<char>(c));
    }
  }
  if (deger->size() > kEnCok) s += "...";
  s.push_back('"');
  return s;
}

std::string basliklar(const http::HttpIstek& istek) {
  std::string s = fmt::format("Origin {}, Sec-Fetch-Site {}, Host {}", degerMetni(istek.origin),
                              degerMetni(istek.secFetchSite), degerMetni(istek.host));
  if (istek.secPurpose) s += fmt::format(", Sec-Purpose {}", degerMetni(istek.secPurpose));
  if (istek.purpose) s += fmt::format(", Purpose {}", degerMetni(istek.purpose));
  return s;
}

}  // namespace

RetGunlugu::RetGunlugu(SaatOku saat, Yazici yazici, std::string neden)
    : neden_(std::move(neden)), seyrek_(std::move(saat)), yazici_(std::move(yazici)) {
  if (!yazici_) yazici_ = [](std::string_view satir) { logla(satir); };
}

void RetGunlugu::kaydet(const http::HttpIstek& istek) {
  const auto sayi = seyrek_.say();
  if (!sayi) return;
  if (*sayi == 0) {
    yazici_(fmt::format("{}: {}", neden_, basliklar(istek)));
  } else {
    yazici_(fmt::format("{}: son satırdan bu yana {} istek, sonuncusu {}", neden_, *sayi, basliklar(istek)));
  }
}

}  // namespace varnik::erisim
