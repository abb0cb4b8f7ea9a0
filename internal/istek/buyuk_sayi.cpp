#include "internal/istek/buyuk_sayi.hpp"

#include <cstdint>

#include "internal/istek/fiyat.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

bool sayiKarakteri(char c) noexcept {
  return ondalikRakamMi(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The reader gives up on more than about 308 integer digits or a positive exponent above
// about 308; these bounds sit safely below both.
bool okuyucuIcinBuyuk(std::string_view sayi) noexcept {
  constexpr std::size_t kSinir = 300;
  std::size_t i = (sayi[0] == '-') ? 1 : 0;
  const std::size_t tamBas = i;
  while (i < sayi.size() && ondalikRakamMi(sayi[i])) ++i;
  if (i - tamBas >= kSinir) return true;
  const auto e = sayi.find_first_of("eE", i);
  if (e == std::string_view::npos) return false;
  std::size_t k = e + 1;
  if (sayi[k] == '-') return false;
  if (sayi[k] == '+') ++k;
  std::uint64_t us = 0;
  for (; k < sayi.size(); ++k) {
    us = us * 10 + std::uint64_t(sayi[k] - '0');
    if (us >= kSinir) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> buyukSayilariGizle(std::string_view govde, std::vector<GizliSayi>& gizli) {
  std::optional<std::string> kopya;
  bool dizgide = false;
  for (std::size_t i = 0; i < govde.size();) {
    const char c = govde[i];
    if (dizgide) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') dizgide = false;
      ++i;
      continue;
    }
    if (c == '"') {
      dizgide = true;
      ++i;
      continue;
    }
    if (c != '-' && !ondalikRakamMi(c)) {
      ++i;
      continue;
    }
    std::size_t son = i;
    while (son < govde.size() && sayiKarakteri(govde[son])) ++son;
    const std::string_view sayi = govde.substr(i, son - i);
    // Text that is not a number is left for the reader to refuse.
    if (jsonSayisiMi(sayi) && okuyucuIcinBuyuk(sayi)) {
      if (!kopya) kopya.emplace(govde);
      gizli.push_back({i + 1, std::string(sayi)});
      (*kopya)[i] = '0';
      for (std::size_t k = i + 1; k < son; ++k) (*kopya)[k] = ' ';
    }
    i = son;
  }
  return kopya;
}

}  // namespace varnik::istek
