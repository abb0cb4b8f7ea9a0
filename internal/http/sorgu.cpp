/*
 * Splits request targets into views of the caller's text, which must outlive them, and looks up
 * values in form-encoded queries. Both target functions rely on one scheme check, so they agree on
 * which targets are absolute. Path and query leave here still escaped; the lookup cuts at '&' and
 * '=' before it decodes, so "%26" or "%3D" stays inside its key or value.
 */
#include "internal/http/sorgu.hpp"

#include <algorithm>

#include "internal/ortak/metin.hpp"

namespace varnik::http {

namespace {

// What follows "http://" or "https://" of an absolute-form target.
std::optional<std::string_view> semadanSonra(std::string_view hedef) {
  const auto ayrac = hedef.find("://");
  if (ayrac == std::string_view::npos) return std::nullopt;
  const auto sema = hedef.substr(0, ayrac);
  if (!asciiHarfsizEsit(sema, "http") && !asciiHarfsizEsit(sema, "https")) return std::nullopt;
  return hedef.substr(ayrac + 3);
}

}  // namespace

std::optional<std::string_view> hedefYetkisi(std::string_view hedef) {
  const auto kalan = semadanSonra(hedef);
  if (!kalan) return std::nullopt;
  return kalan->substr(0, kalan->find_first_of("/?"));
}

Hedef hedefAyir(std::string_view hedef) {
  std::string_view yolVeSorgu = hedef;
  bool mutlak = false;
  if (const auto yetki = semadanSonra(hedef)) {
    yolVeSorgu = yetki->substr(std::min(yetki->find_first_of("/?"), yetki->size()));
    mutlak = true;
  }
  const auto soru = yolVeSorgu.find('?');
  std::string_view yol = yolVeSorgu.substr(0, soru);
  if (mutlak && yol.empty()) yol = "/";  // "http://host?q"
  if (soru == std::string_view::npos) return Hedef{yol, {}};
  return Hedef{yol, yolVeSorgu.substr(soru + 1)};
}

std::optional<std::string> yuzdeCoz(std::string_view metin, bool artiBosluk) {
  std::string s;
  s.reserve(metin.size());
  for (std::size_t i = 0; i < metin.size(); ++i) {
    const char c = metin[i];
    if (c == '%') {
      // Both digits must exist: "%4" fails with 0 + 2 >= 2, "%41" passes.
      if (i + 2 >= metin.size()) return std::nullopt;
      const int ust = onaltilikDeger(metin[i + 1]);
      const int alt = onaltilikDeger(metin[i + 2]);
      if (ust < 0 || alt < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, a '/'.
      s.push_back(static_cast<char>(ust * 16 + alt));
      i += 2;
    } else if (c == '+' && artiBosluk) {
      s.push_back(' ');
    } else {
      s.push_back(c);
    }
  }
  return s;
}

std::string sorguDegeri(std::string_view sorgu, std::string_view ad) {
  return sorguParametresi(sorgu, ad).value_or(std::string());
}

std::optional<std::string> sorguParametresi(std::string_view sorgu, std::string_view ad) {
  while (!sorgu.empty()) {
    const auto ve = sorgu.find('&');
    const std::string_view cift = sorgu.substr(0, ve);
    // Moves on before any continue below, so a skipped pair cannot stall the loop.
    sorgu = ve == std::string_view::npos ? std::string_view() : sorgu.substr(ve + 1);
    if (cift.empty() || cift.find(';') != std::string_view::npos) continue;
    const auto esit = cift.find('=');
    const auto anahtar = yuzdeCoz(cift.substr(0, esit), true);
    if (!anahtar) continue;
    const auto deger =
        yuzdeCoz(esit == std::string_view::npos ? std::string_view() : cift.substr(esit + 1), true);
    if (!deger) continue;
    if (*anahtar == ad) return *deger;
  }
  return std::nullopt;
}

}  // namespace varnik::http
