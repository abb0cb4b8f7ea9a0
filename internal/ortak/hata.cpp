/*
 * Builds errors that carry a cause, a platform number or both.
 */
#include "internal/ortak/hata.hpp"

namespace varnik {

Hata Hata::sar(std::string_view kendi, Hata neden) {
  std::string metin;
  // The 2 is for the ": " between the texts.
  metin.reserve(kendi.size() + 2 + neden.metin().size());
  metin.append(kendi).append(": ").append(neden.metin());
  Hata h(std::move(metin));
  h.neden_ = std::make_shared<const Hata>(std::move(neden));
  return h;
}

Hata Hata::sistem(std::uint32_t kod, std::string metin) {
  Hata h(std::move(metin));
  h.sistemKodu_ = kod;
  return h;
}

Hata Hata::sistemSar(std::string_view kendi, Hata neden) {
  // Taken before neden is moved away; sar alone would leave the number only on the cause.
  const auto kod = neden.sistemKodu_;
  Hata h = sar(kendi, std::move(neden));
  h.sistemKodu_ = kod;
  return h;
}

}  // namespace varnik
