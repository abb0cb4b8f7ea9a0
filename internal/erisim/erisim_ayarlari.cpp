/*
 * Turns three environment values into checked settings: the key is tested for length and character
 * range, and the two lists are split at commas with each entry tested by itself. Origins are also
 * rewritten to the form a browser sends, because requests are later matched against them byte for
 * byte, while host names keep their spelling. The first value or entry that fails ends the reading
 * with an error, so the caller gets complete settings or none.
 */
#include "internal/erisim/erisim_ayarlari.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "internal/istek/ip_adresi.hpp"
#include "internal/ortak/alinti.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::erisim {
namespace {

constexpr const char* kAnahtarDegiskeni = "VARNIK_ANAHTAR";
constexpr const char* kKokenDegiskeni = "VARNIK_IZINLI_KOKENLER";
constexpr const char* kAdDegiskeni = "VARNIK_IZINLI_ADLAR";

// Space and DEL fall outside the range, and so do bytes from 0x80 up, whether char is signed or
// not.
bool gorunurAscii(char c) { return c > 0x20 && c < 0x7f; }

// The entries between commas, blanks around each removed.
std::vector<std::string_view> girdiler(std::string_view liste) {
  std::vector<std::string_view> sonuc;
  while (true) {
    const auto virgul = liste.find(',');
    std::string_view g = liste.substr(0, virgul);
    while (!g.empty() && (g.front() == ' ' || g.front() == '\t')) g.remove_prefix(1);
    while (!g.empty() && (g.back() == ' ' || g.back() == '\t')) g.remove_suffix(1);
    // Empty pieces are kept for the callers to refuse: "a, b," gives "a", "b" and "".
    sonuc.push_back(g);
    if (virgul == std::string_view::npos) return sonuc;
    liste.remove_prefix(virgul + 1);
  }
}

std::unexpected<Hata> girdiHatasi(const char* degisken, std::string_view girdi, std::string_view neden) {
  return hataDon(fmt::format("{} geçersiz: \"{}\": {}", degisken, alinti(girdi), neden));
}

// A DNS name as a host part: letters, digits, '-' and '.', no empty label.
bool dnsAdi(std::string_view ad, bool kucukHarf) {
  // 253 characters is the longest DNS name in text form. An IPv4 address passes as well, being
  // digits and dots.
  if (ad.empty() || ad.size() > 253 || ad.front() == '.' || ad.back() == '.') return false;
  if (ad.find("..") != std::string_view::npos) return false;
  return std::ranges::all_of(ad, [&](char c) {
    // Origins ask for lower case, since a browser sends the host that way and the match is exact;
    // extra names may have capitals.
    if (c >= 'A' && c <= 'Z') return !kucukHarf;
    return (c >= 'a' && c <= 'z') || ondalikRakamMi(c) || c == '-' || c == '.';
  });
}

// The reason an origin entry is not one, or nothing; `koken` comes back in the form a
// browser sends, the scheme's default port left out.
std::optional<std::string_view> kokenHatasi(std::string& koken) {
  if (koken == "null" || koken == "*") return "bir tarayıcı kökeni olmalı (\"null\" ve \"*\" kabul edilmez)";
  std::string_view kalan = koken;
  unsigned varsayilanPort = 0;
  if (kalan.starts_with("http://")) {
    varsayilanPort = 80;
    kalan.remove_prefix(7);
  } else if (kalan.starts_with("https://")) {
    varsayilanPort = 443;
    kalan.remove_prefix(8);
  } else {
    return "\"http://\" ya da \"https://\" ile başlamalı";
  }
  std::string_view makine = kalan;
  std::string_view port;
  bool portVar = false;
  if (kalan.starts_with('[')) {
    const auto kapa = kalan.find(']');
    if (kapa == std::string_view::npos) return "IPv6 adresi ']' ile kapanmalı";
    makine = kalan.substr(0, kapa + 1);
    kalan.remove_prefix(kapa + 1);
    if (!kalan.empty() && kalan.front() != ':') return "yol, sorgu ya da başka bir ek olmamalı";
    portVar = !kalan.empty();
    if (portVar) port = kalan.substr(1);
    // Both brackets are there by now, so the length is at least 2 and the subtraction cannot wrap;
    // "[]" leaves an empty address.
    const std::string_view ic = makine.substr(1, makine.size() - 2);
    if (!istek::ipv6Mu(ic) || std::ranges::any_of(ic, [](char c) { return c >= 'A' && c <= 'Z'; })) {
      return "geçerli, küçük harfli bir IPv6 adresi olmalı";
    }
  } else {
    if (kalan.find_first_of("/?#@\\") != std::string_view::npos) return "yol, sorgu ya da kullanıcı adı olmamalı";
    const auto iki = kalan.find(':');
    makine = kalan.substr(0, iki);
    portVar = iki != std::string_view::npos;
    if (portVar) port = kalan.substr(iki + 1);
    if (makine.find('*') != std::string_view::npos) return "joker karakter olmamalı";
    if (!dnsAdi(makine, true)) return "sunucu adı küçük harfli bir ad ya da IP adresi olmalı";
  }
  // Matters after a bracketed address, where "[::1]:80/a" has only been checked up to the colon.
  if (kalan.find_first_of("/?#") != std::string_view::npos) return "yol, sorgu ya da başka bir ek olmamalı";
  if (portVar) {
    // At most five digits keeps std::stoul from overflowing, and refusing a leading zero rules out
    // both "0" and "080".
    if (port.empty() || port.size() > 5 || port.front() == '0' || !std::ranges::all_of(port, ondalikRakamMi)) {
      return "port 1 ile 65535 arasında bir sayı olmalı";
    }
    const unsigned p = static_cast<unsigned>(std::stoul(std::string(port)));
    if (p > 65535) return "port 1 ile 65535 arasında bir sayı olmalı";
    if (p == varsayilanPort) koken.resize(koken.size() - port.size() - 1);
  }
  return std::nullopt;
}

}  // namespace

Durum anahtarDenetle(std::string_view anahtar) {
  if (anahtar.size() < kAnahtarEnAz || anahtar.size() > kAnahtarEnCok || !std::ranges::all_of(anahtar, gorunurAscii)) {
    // Names the limits and not the value, which keeps the key out of the error.
    return hataDon(fmt::format("{} geçersiz: {} ile {} arasında görünür ASCII karakterden oluşmalı", kAnahtarDegiskeni,
                               kAnahtarEnAz, kAnahtarEnCok));
  }
  return {};
}

Sonuclu<std::vector<std::string>> kokenListesiOku(std::string_view liste) {
  std::vector<std::string> sonuc;
  for (const std::string_view g : girdiler(liste)) {
    if (g.empty()) return girdiHatasi(kKokenDegiskeni, g, "boş girdi");
    std::string koken(g);
    // kokenHatasi may shorten its copy; g still views the list, so the error quotes the entry as
    // it was typed.
    if (auto neden = kokenHatasi(koken)) return girdiHatasi(kKokenDegiskeni, g, *neden);
    if (std::ranges::find(sonuc, koken) == sonuc.end()) sonuc.push_back(std::move(koken));
  }
  return sonuc;
}

Sonuclu<std::vector<std::string>> adListesiOku(std::string_view liste) {
  std::vector<std::string> sonuc;
  for (const std::string_view g : girdiler(liste)) {
    if (g.empty()) return girdiHatasi(kAdDegiskeni, g, "boş girdi");
    if (!dnsAdi(g, false)) return girdiHatasi(kAdDegiskeni, g, "harf, rakam, '-' ve '.' dışında karakter olmamalı");
    sonuc.emplace_back(g);
  }
  return sonuc;
}

Sonuclu<ErisimAyarlari> erisimAyarlariniOku(const OrtamOku& ortam) {
  ErisimAyarlari a;
  if (auto anahtar = ortam(kAnahtarDegiskeni); anahtar && !anahtar->empty()) {
    if (auto d = anahtarDenetle(*anahtar); !d) return hataDon(std::move(d.error()));
    a.anahtar = std::move(*anahtar);
  }
  if (auto liste = ortam(kKokenDegiskeni); liste && !liste->empty()) {
    auto k = kokenListesiOku(*liste);
    if (!k) return hataDon(std::move(k.error()));
    a.izinliKokenler = std::move(*k);
  }
  if (auto liste = ortam(kAdDegiskeni); liste && !liste->empty()) {
    auto k = adListesiOku(*liste);
    if (!k) return hataDon(std::move(k.error()));
    a.izinliAdlar = std::move(*k);
  }
  return a;
}

}  // namespace varnik::erisim
