/*
 * Trims and completes a product view in place, each default relying on fields settled before it.
 */
#include "internal/model/varsayilan.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik::model {

bool varsayilanlariUygula(UrunGorunumu& u, VarsayilanKapsami kapsam) noexcept {
  u.PluNo = kirp(u.PluNo);
  if (u.PluNo.empty()) return false;
  u.IndeksNo = kirp(u.IndeksNo);
  u.BirimNo = birimVeyaVarsayilan(u.BirimNo);
  u.EtiketFlag = kirp(u.EtiketFlag);
  // The unit is already settled here: a unit of 0 has become 3, so a blank flag gets "27", while
  // unit 1 gives "28".
  if (u.EtiketFlag.empty()) u.EtiketFlag = etiketFlagVarsayilani(u.BirimNo);
  u.Fiyat = kirp(u.Fiyat);
  if (u.Fiyat.empty()) u.Fiyat = kFiyatVarsayilani;
  if (kapsam == VarsayilanKapsami::Paket) {
    if (u.IndeksNo.empty()) u.IndeksNo = u.PluNo;
    u.EtiketFormatNo = etiketFormatVeyaVarsayilan(u.EtiketFormatNo);
    u.BarkodFormatNo = barkodFormatVeyaVarsayilan(u.BarkodFormatNo, u.BirimNo);
  }
  return true;
}

}  // namespace varnik::model
