#include "cmd/api/mod.hpp"

#include <algorithm>

namespace varnik {
namespace {

constexpr std::string_view kServisYoneticisi = "services.exe";

char asciiKucuk(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool servisModuKarari(std::string_view ebeveynAdi, bool ebeveynBulundu, std::uint32_t oturum) {
  if (!ebeveynBulundu || oturum != 0) return false;
  return std::ranges::equal(ebeveynAdi, kServisYoneticisi,
                            [](char a, char b) { return asciiKucuk(a) == b; });
}

}  // namespace varnik
