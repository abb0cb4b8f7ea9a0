#pragma once
// The records that pass between the HTTP API and the scale link: plain values.

#include <cstdint>
#include <optional>
#include <string>

namespace varnik::model {

// One product to be written to a scale. Text fields are UTF-8.
struct Urun {
  std::string PluNo;
  std::string IndeksNo;
  std::string Barkod;
  std::string Ad;
  std::string Fiyat;
  std::int32_t BirimNo = 0;
  std::int32_t GrupNo = 0;
  // Absent and a present 0 are different: absent lets the scale link pick its default.
  std::optional<std::int32_t> EtiketFormatNo;
  std::optional<std::int32_t> BarkodFormatNo;
  std::string EtiketFlag;
  std::int32_t RafOmruGun = 0;
};

// Outcome of a product send or a clear.
struct Sonuc {
  bool Basarili = false;
  std::string HataMesaji;
  std::int32_t IslenenKayitSayisi = 0;
};

// Outcome of an information query.
struct Bilgi {
  bool Basarili = false;
  std::string HataMesaji;
  std::string Ozet;
  std::string HamMetin;
};

}  // namespace varnik::model
