#pragma once
// What a product gets for the values its sender left out. Both sides apply them through
// varsayilanlariUygula: the API when it builds an Urun, the scale link when it writes one,
// so they always agree on what "left out" means.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/model/model.hpp"

namespace varnik::model {

// Unit 0 means none was given; 3 stands in. Every other value, negative ones included, is kept.
constexpr std::int32_t birimVeyaVarsayilan(std::int32_t birimNo) noexcept { return birimNo == 0 ? 3 : birimNo; }

// The label flag for a product whose flag is blank, by its unit (after birimVeyaVarsayilan).
constexpr std::string_view etiketFlagVarsayilani(std::int32_t birim) noexcept { return birim == 3 ? "27" : "28"; }

// The price of a product sent without one.
inline constexpr std::string_view kFiyatVarsayilani = "0.00";

// A format number that is present is written as it is, 0 included; only an absent one is defaulted.
constexpr std::int32_t etiketFormatVeyaVarsayilan(std::optional<std::int32_t> etiketFormatNo) noexcept {
  return etiketFormatNo.value_or(1);
}
constexpr std::int32_t barkodFormatVeyaVarsayilan(std::optional<std::int32_t> barkodFormatNo,
                                                  std::int32_t birim) noexcept {
  return barkodFormatNo.value_or(birim == 3 ? 1 : 2);
}

// How far varsayilanlariUygula goes.
enum class VarsayilanKapsami {
  // What the Urun record holds: the index number may stay blank and a format number absent,
  // so that the scale link still tells them from given values.
  Kayit,
  // What the scale is given: every item has its value.
  Paket,
};

// Trims the texts that are trimmed (PLU number, index number, label flag, price) and fills
// in the unit, the label flag and the price where they were left out; with Paket also the
// index number and the format numbers. False when the PLU number is blank: such a product
// cannot be written, and each side says so in its own words.
bool varsayilanlariUygula(UrunGorunumu& u, VarsayilanKapsami kapsam) noexcept;

}  // namespace varnik::model
