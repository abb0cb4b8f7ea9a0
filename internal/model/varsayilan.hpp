#pragma once
// What a product gets for the values its sender left out. The API applies the unit, price
// and label flag defaults when it builds an Urun; the scale link applies them all when it
// writes one, so both sides always agree on what "left out" means.

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace varnik::model
