/*
 * Matches a request's Origin against the configured list and builds the CORS side of the answers.
 * A preflight gets its own 204 here, holding the methods and request headers allowed. The headers
 * that name the origin are added by a separate step, so preflights, refusals and ordinary answers
 * can share it.
 */
#include "internal/erisim/izinli_koken.hpp"

#include <algorithm>
#include <optional>

#include "internal/ortak/metin.hpp"

namespace varnik::erisim {
namespace {

// The request headers the API reads, as a preflight may ask for them.
constexpr std::string_view kIzinliBasliklar[] = {"Content-Type", "Authorization", "Prefer", "Idempotency-Key"};
constexpr std::string_view kOkunabilirBasliklar = "Location, Retry-After, Preference-Applied";

std::string_view bosluksuz(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Of the comma-separated names asked for, those allowed, in our spelling and order.
std::string izinliSorulanlar(std::string_view sorulan) {
  // The outer loop runs over our own list, so a name asked for twice appears once: "x-a,
  // authorization, content-type" gives "Content-Type, Authorization".
  std::string sonuc;
  for (const std::string_view izinli : kIzinliBasliklar) {
    std::string_view kalan = sorulan;
    bool var = false;
    while (!var) {
      const auto virgul = kalan.find(',');
      var = asciiHarfsizEsit(bosluksuz(kalan.substr(0, virgul)), izinli);
      if (virgul == std::string_view::npos) break;
      kalan.remove_prefix(virgul + 1);
    }
    if (!var) continue;
    if (!sonuc.empty()) sonuc += ", ";
    sonuc += izinli;
  }
  return sonuc;
}

}  // namespace

const std::string* izinliKoken(const http::HttpIstek& istek, const std::vector<std::string>& liste) {
  if (!istek.origin) return nullptr;
  const auto bulunan = std::ranges::find(liste, *istek.origin);
  // Points into the list and not the request, so it holds as long as the list is left unchanged.
  return bulunan == liste.end() ? nullptr : &*bulunan;
}

void kokenBasliklariniEkle(http::HttpYanit& yanit, std::string_view koken) {
  // Appended without looking for earlier ones: call this once per answer, as browsers refuse a
  // repeated Allow-Origin.
  yanit.basliklar.push_back({"Access-Control-Allow-Origin", std::string(koken)});
  yanit.basliklar.push_back({"Vary", "Origin"});
  yanit.basliklar.push_back({"Access-Control-Expose-Headers", std::string(kOkunabilirBasliklar)});
}

bool onUcusMu(const http::HttpIstek& istek) { return istek.yontem == "OPTIONS" && istek.onUcusYontemi.has_value(); }

std::optional<http::HttpYanit> onUcusYaniti(const http::HttpIstek& istek, const std::vector<std::string>& yontemler) {
  // onUcusMu comes first because it guarantees that onUcusYontemi has a value to read.
  if (!onUcusMu(istek) || std::ranges::find(yontemler, *istek.onUcusYontemi) == yontemler.end()) {
    return std::nullopt;
  }
  http::HttpYanit y;
  y.durum = 204;
  std::string yontemMetni;
  for (const auto& yontem : yontemler) {
    if (!yontemMetni.empty()) yontemMetni += ", ";
    yontemMetni += yontem;
  }
  y.basliklar.push_back({"Access-Control-Allow-Methods", std::move(yontemMetni)});
  if (istek.onUcusBasliklari) {
    if (std::string b = izinliSorulanlar(*istek.onUcusBasliklari); !b.empty()) {
      y.basliklar.push_back({"Access-Control-Allow-Headers", std::move(b)});
    }
  }
  // In seconds: a browser may reuse this answer for up to ten minutes, so a changed method list
  // can reach it that much later.
  y.basliklar.push_back({"Access-Control-Max-Age", "600"});
  if (istek.onUcusOzelAg && asciiHarfsizEsit(bosluksuz(*istek.onUcusOzelAg), "true")) {
    y.basliklar.push_back({"Access-Control-Allow-Private-Network", "true"});
  }
  return y;
}

}  // namespace varnik::erisim
