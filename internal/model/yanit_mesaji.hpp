#pragma once
// The message an outcome is answered with, the same for a request answered now and for a
// stored job, which keeps the answer it would have had: empty for a success, the scale's
// reason (or "terazi işlemi başarısız" for a blank one) for a failure, "servis hazır
// değil: " and the error's text for an operation not carried out.

#include <string>

#include "internal/model/model.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::model {

inline constexpr const char* kServisHazirDegil = "servis hazır değil: ";
inline constexpr const char* kTeraziBasarisiz = "terazi işlemi başarısız";

std::string servisHazirDegil(const Hata& hata);
std::string yanitMesaji(const Sonuclu<Sonuc>& sonuc);
std::string yanitMesaji(const Sonuclu<Bilgi>& bilgi);

}  // namespace varnik::model
