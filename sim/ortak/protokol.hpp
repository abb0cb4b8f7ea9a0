#pragma once
// The line protocol between the stand-in library and the scale simulator. One task per
// TCP connection: the library sends one request, the scale answers once and closes.
//
//   request  = "SDLQ" u32 version(1) u32 task-code u32 body-length, body
//   answer   = "SDLA" i32 task-error i32 system-error u32 body-length, body
//
// All integers little-endian. A send task's body is the products:
//   u32 record-count, then per record u32 item-count, then per item i32 item-number
//   u32 value-length value-bytes.
// An information task's answer body is the scale's information, verbatim; every other
// body is empty.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ortak/urun.hpp"

namespace varnik::sim::protokol {

inline constexpr std::size_t kBaslikBoyu = 16;
// A send of millions of products (the bridge's largest body holds 2.4 million, some
// 90 bytes each here) must fit.
inline constexpr std::uint32_t kEnBuyukGovde = 1u << 30;

struct IstekBasligi {
  std::uint32_t kod;
  std::uint32_t boy;
};

struct YanitBasligi {
  std::int32_t gorevHatasi;
  std::int32_t sistemHatasi;
  std::uint32_t boy;
};

std::string istekBasligiYaz(const IstekBasligi& b);
// Empty for anything but a request header of this version.
std::optional<IstekBasligi> istekBasligiOku(std::string_view bayt);

std::string yanitBasligiYaz(const YanitBasligi& b);
std::optional<YanitBasligi> yanitBasligiOku(std::string_view bayt);

std::string urunleriYaz(const std::vector<UrunKaydi>& kayitlar);
// The same body built a record at a time: urunYaz appends one record to a body that
// urunSayisiniKoy completes with the count (the body starts with its four bytes).
void urunYaz(std::string& govde, const UrunKaydi& kayit);
void urunSayisiniKoy(std::string& govde, std::uint32_t sayi);
// For a body sent in pieces: one record's bytes appended to `hedef` as they stand in the
// body, the count's four bytes, and how many bytes a record takes.
void kayitYaz(std::string& hedef, const UrunKaydi& kayit);
std::string sayiBaytlari(std::uint32_t sayi);
std::size_t kayitBoyu(const UrunKaydi& kayit);
// The products of a body handed to `her` one at a time; false when the body does not
// hold exactly a product list (records before the fault have been handed over then).
bool urunleriGez(std::string_view govde, const std::function<void(UrunKaydi&&)>& her);
// Empty when the body does not hold exactly a product list.
std::optional<std::vector<UrunKaydi>> urunleriOku(std::string_view govde);

}  // namespace varnik::sim::protokol
