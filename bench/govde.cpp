/*
 * Builds JSON send bodies by appending text: a head with the address, comma-separated products and
 * the closing brackets. A product depends on its index alone, with remainders by small numbers
 * choosing which variation it gets. One builder stops at a product count, the other at a byte
 * limit.
 */
#include "bench/govde.hpp"

#include <array>
#include <string_view>

namespace varnik::bench {
namespace {

// Appended without escaping, so the texts must already be valid inside a JSON string; the quoted
// name therefore carries its own backslashes.
constexpr std::array<std::string_view, 16> kAdlar = {
    "Beyaz Peynir Tam Yağlı", "Kaşar Peyniri Taze", "Dana Kıyma",          "Tavuk Göğsü Fileto",
    "Sucuk \\\"Kangal\\\"",   "Zeytin Gemlik Siyah", "Çiğ Köfte Acılı",     "İnek Sütü Günlük",
    "Şeftali Bursa",          "Üzüm Çekirdeksiz",    "Ispanak Demet",       "Domates Salkım",
    "Lokum Güllü",            "Helva Tahinli",       "Pastırma Çemen Kaplı", "Börek Su Böreği",
};
constexpr std::array<std::string_view, 6> kOlculer = {"1 kg", "500 g", "250 g", "Açık", "Paket", "Dilim"};

// A product as one JSON object. The variations cover every kind of value the reader and
// hazirlaUrun handle: number and string prices, a missing unit, null and present format
// numbers, blank and padded texts.
void urunEkle(std::string& s, std::size_t i) {
  // Six digits while i is below 900000, which makes the barcode 13 digits: i = 7 gives 100007 and
  // 2700007000000.
  const std::string plu = std::to_string(100000 + i);
  s += "{\"pluNo\":\"";
  s += plu;
  s += "\",\"indeksNo\":\"";
  if (i % 5 != 0) s += (i % 5 == 1) ? " " + plu + " " : plu;
  s += "\",\"barkod\":\"27";
  s += plu.substr(1);
  s += "000000\",\"ad\":\"";
  s += kAdlar[i % kAdlar.size()];
  s += ' ';
  s += kOlculer[i % kOlculer.size()];
  s += "\",\"fiyat\":";
  const std::string lira = std::to_string(5 + (i * 37) % 900);
  // Stays within 10 to 99, so it has two digits without padding. For i = 2 the price is the string
  // "79.36"; for i = 1 it is the number 42.2.
  const std::string kurus = std::to_string(10 + (i * 13) % 90);
  if (i % 2 == 0) {
    s += '"' + lira + '.' + kurus + '"';
  } else {
    s += lira + '.' + kurus.substr(0, 1);
  }
  if (i % 3 != 0) {
    s += ",\"birimNo\":";
    s += (i % 3 == 1) ? "1" : "3";
  }
  s += ",\"grupNo\":";
  s += std::to_string(1 + i % 40);
  s += ",\"etiketFormatNo\":";
  s += (i % 4 == 0) ? "null" : std::to_string(i % 4);
  if (i % 6 == 0) s += ",\"barkodFormatNo\":2";
  s += ",\"etiketFlag\":\"";
  if (i % 7 == 0) s += " 28 ";
  s += "\",\"rafOmruGun\":";
  s += std::to_string(i % 11);
  s += '}';
}

std::string bas(const std::string& ip, int port) {
  return "{\"ip\":\"" + ip + "\",\"port\":" + std::to_string(port) + ",\"urunler\":[";
}

constexpr std::string_view kSon = "]}";

}  // namespace

Govde urunGovdesi(std::size_t urunSayisi, const std::string& ip, int port) {
  Govde g{bas(ip, port), urunSayisi};
  g.metin.reserve(urunSayisi * 260 + 64);
  for (std::size_t i = 0; i < urunSayisi; ++i) {
    if (i > 0) g.metin += ',';
    urunEkle(g.metin, i);
  }
  g.metin += kSon;
  return g;
}

Govde sinirdakiGovde(std::size_t bayt, const std::string& ip, int port) {
  Govde g{bas(ip, port), 0};
  g.metin.reserve(bayt);
  std::string urun;
  for (std::size_t i = 0;; ++i) {
    urun.clear();
    if (i > 0) urun += ',';
    urunEkle(urun, i);
    // The separator and the closing brackets are counted before the product is added, so an
    // accepted product cannot push the body past the limit. If not even the first fits, the list
    // is empty.
    if (g.metin.size() + urun.size() + kSon.size() > bayt) break;
    g.metin += urun;
    ++g.urunSayisi;
  }
  g.metin += kSon;
  return g;
}

}  // namespace varnik::bench
