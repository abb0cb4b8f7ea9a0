#pragma once
// The records that pass between the HTTP API and the scale link: plain values.
//
// A product's fields are declared here once, in UrunAlanlari, and listed once, in herAlan,
// with the JSON key and the scale's item number beside each field. Everything that walks a
// product field by field (the request decoder, the compact list, validation, the pack)
// walks herAlan; a new field is a member and a line there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::model {

// The numbers of the scale's product record items that a product fills.
enum class PaketKalemi : std::int32_t {
  PluNumarasi = 2,
  Barkodu = 3,
  IndeksNumarasi = 4,
  BirimNumarasi = 5,
  BirimFiyati = 6,
  EtiketFormatNumarasi = 9,
  BarkodFormatNumarasi = 10,
  EtiketBayragi = 11,
  GrupNumarasi = 15,
  UrunAdi = 16,
  RafOmruGunu = 33,
};

// What is special about a field beyond its type.
enum class AlanKurali {
  Yok,
  // A text that holds a JSON number: a request may send it as a number or as a string
  // that holds exactly one.
  SayiMetni,
  // A number written to the scale only when greater than 0.
  PozitifseYazilir,
};

// What a product field is outside the record.
struct UrunAlani {
  std::string_view anahtar;  // JSON key in a request body
  PaketKalemi kalem;         // item of the scale's product record
  std::size_t sira;          // place of that item in writing order, from 0
  AlanKurali kural = AlanKurali::Yok;
};

// A product's fields over a text type: owned texts (std::string) in the records, views
// (std::string_view) where a product is only looked at. Text fields are UTF-8.
// Absent and a present 0 are different for the format numbers: absent lets the scale
// link pick its default.
template <class Metin>
struct UrunAlanlari {
  Metin PluNo;
  Metin IndeksNo;
  Metin Barkod;
  Metin Ad;
  Metin Fiyat;
  std::int32_t BirimNo = 0;
  std::int32_t GrupNo = 0;
  std::optional<std::int32_t> EtiketFormatNo;
  std::optional<std::int32_t> BarkodFormatNo;
  Metin EtiketFlag;
  std::int32_t RafOmruGun = 0;
};

// Calls f(alan, k.<field>...) for every field in record order, the same field of each
// record side by side, so one call can read one product and fill another.
template <class F, class... Kayit>
constexpr void herAlan(F&& f, Kayit&... k) {
  using enum PaketKalemi;
  using enum AlanKurali;
  // clang-format off
  //          JSON key          scale item           order  rule                         field
  f(UrunAlani{"pluNo",          PluNumarasi,           0},                              k.PluNo...);
  f(UrunAlani{"indeksNo",       IndeksNumarasi,        1},                              k.IndeksNo...);
  f(UrunAlani{"barkod",         Barkodu,               2},                              k.Barkod...);
  f(UrunAlani{"ad",             UrunAdi,               9},                              k.Ad...);
  f(UrunAlani{"fiyat",          BirimFiyati,           4, SayiMetni},                   k.Fiyat...);
  f(UrunAlani{"birimNo",        BirimNumarasi,         3},                              k.BirimNo...);
  f(UrunAlani{"grupNo",         GrupNumarasi,          8},                              k.GrupNo...);
  f(UrunAlani{"etiketFormatNo", EtiketFormatNumarasi,  5},                              k.EtiketFormatNo...);
  f(UrunAlani{"barkodFormatNo", BarkodFormatNumarasi,  6},                              k.BarkodFormatNo...);
  f(UrunAlani{"etiketFlag",     EtiketBayragi,         7},                              k.EtiketFlag...);
  f(UrunAlani{"rafOmruGun",     RafOmruGunu,          10, PozitifseYazilir},            k.RafOmruGun...);
  // clang-format on
}

inline constexpr std::size_t kUrunAlanSayisi = [] {
  std::size_t n = 0;
  UrunAlanlari<std::string_view> u;
  herAlan([&n](const UrunAlani&, const auto&) { ++n; }, u);
  return n;
}();

// Every item has a place of its own in writing order.
static_assert([] {
  bool yerler[kUrunAlanSayisi] = {};
  bool tamam = true;
  UrunAlanlari<std::string_view> u;
  herAlan(
      [&](const UrunAlani& a, const auto&) {
        tamam = tamam && a.sira < kUrunAlanSayisi && !yerler[a.sira];
        if (tamam) yerler[a.sira] = true;
      },
      u);
  return tamam;
}());

// Copies every field of `kaynak` into `hedef`, whatever their text types.
template <class Hedef, class Kaynak>
constexpr void alanlariKopyala(Hedef& hedef, const Kaynak& kaynak) {
  herAlan([](const UrunAlani&, auto& h, const auto& k) { h = k; }, hedef, kaynak);
}

// One product to be written to a scale.
struct Urun : UrunAlanlari<std::string> {};

// One product seen in place: its texts are views of someone else's, valid while those live.
struct UrunGorunumu : UrunAlanlari<std::string_view> {
  // A copy as the plain record.
  Urun urun() const {
    Urun u;
    alanlariKopyala(u, *this);
    return u;
  }
};

// Views of a record's own texts.
template <class Metin>
UrunGorunumu gorunum(const UrunAlanlari<Metin>& u) noexcept {
  UrunGorunumu g;
  alanlariKopyala(g, u);
  return g;
}

// Outcome of a product send or a clear.
struct Sonuc {
  bool Basarili = false;
  std::string HataMesaji;
  std::int32_t IslenenKayitSayisi = 0;
  // The library refused to build the pack of these very products (a record, an item or
  // the pack could not be made or filled): sending them again cannot succeed. Never on
  // the wire.
  bool VeriReddi = false;
  // Products left out because the scale's record showed them unchanged; only when that
  // was asked for and the record could be consulted.
  std::optional<std::int32_t> AtlananKayitSayisi = {};
};

// Outcome of an information query.
struct Bilgi {
  bool Basarili = false;
  std::string HataMesaji;
  std::string Ozet;
  std::string HamMetin;
};

}  // namespace varnik::model
