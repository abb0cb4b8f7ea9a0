#include "cmd/api/mod.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik {
namespace {

constexpr std::string_view kServisYoneticisi = "services.exe";

}  // namespace

bool servisModuKarari(std::string_view ebeveynAdi, bool ebeveynBulundu, std::uint32_t oturum) {
  if (!ebeveynBulundu || oturum != 0) return false;
  return asciiHarfsizEsit(ebeveynAdi, kServisYoneticisi);
}

}  // namespace varnik
