/*
 * Maps an operation's outcome to answer text, checking for an error first because Basarili can be
 * read only from a held value.
 */
#include "internal/model/yanit_mesaji.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik::model {

std::string servisHazirDegil(const Hata& hata) { return std::string(kServisHazirDegil) + hata.metin(); }

std::string yanitMesaji(const Sonuclu<Sonuc>& sonuc) {
  if (!sonuc) return servisHazirDegil(sonuc.error());
  if (sonuc->Basarili) return {};
  // A HataMesaji of only white space counts as blank too.
  return yaDa(sonuc->HataMesaji, kTeraziBasarisiz);
}

std::string yanitMesaji(const Sonuclu<Bilgi>& bilgi) {
  if (!bilgi) return servisHazirDegil(bilgi.error());
  if (bilgi->Basarili) return {};
  return yaDa(bilgi->HataMesaji, kTeraziBasarisiz);
}

}  // namespace varnik::model
