/*
 * Keeps a list of files that refused removal and sweeps out leftovers of earlier runs. kaldir adds
 * a path when its removal fails, and yenidenDene takes the whole list, tries each path and puts
 * back what still fails. The mutex guards only the list, never a removal. The sweep is separate:
 * it uses no list and selects files by name, type and age.
 */
#include "internal/sdl/kalan_dosyalar.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "internal/ortak/metin.hpp"
#include "internal/sdl/gecici_dosya.hpp"

namespace varnik::sdl {
namespace fs = std::filesystem;

void KalanDosyalar::kaldir(const std::string& yol) {
  if (kaldir_(yol)) return;
  std::lock_guard k(mu_);
  // A path is listed once, however often its removal fails.
  if (std::ranges::find(kalanlar_, yol) == kalanlar_.end()) kalanlar_.push_back(yol);
}

std::size_t KalanDosyalar::yenidenDene() {
  std::vector<std::string> denenecek;
  {
    std::lock_guard k(mu_);
    if (kalanlar_.empty()) return 0;
    // Taking the list out lets the removals run unlocked, so kaldir on another thread need not
    // wait for them.
    denenecek.swap(kalanlar_);
  }
  std::vector<std::string> kalan;
  for (auto& yol : denenecek) {
    if (!kaldir_(yol)) kalan.push_back(std::move(yol));
  }
  std::lock_guard k(mu_);
  // What was remembered meanwhile stays beside what is still left.
  for (auto& yol : kalan) {
    if (std::ranges::find(kalanlar_, yol) == kalanlar_.end()) kalanlar_.push_back(std::move(yol));
  }
  // May include paths that another thread added during the retries.
  return kalanlar_.size();
}

std::size_t KalanDosyalar::sayi() const {
  std::lock_guard k(mu_);
  return kalanlar_.size();
}

namespace {

bool bizimAdimiz(std::string_view ad) {
  constexpr std::array<std::string_view, 3> onekler = {"VARNIK_ERP_PAKET_", "VARNIK_ERP_INF_", "VARNIK_ERP_CLR_"};
  for (const auto onek : onekler) {
    if (!ad.starts_with(onek) || !ad.ends_with(".txt")) continue;
    // For "VARNIK_ERP_INF_123.txt" this is 22 - 15 - 4 = 3 characters, "123". The subtraction
    // cannot wrap, because no prefix contains a dot and so none can overlap ".txt".
    const auto rakamlar = ad.substr(onek.size(), ad.size() - onek.size() - 4);
    if (!rakamlar.empty() && std::ranges::all_of(rakamlar, ondalikRakamMi)) return true;
  }
  return false;
}

}  // namespace

std::size_t eskiGeciciDosyalariSil() {
  auto klasor = geciciKlasor();
  if (!klasor) return 0;
  return eskiGeciciDosyalariSil(*klasor, std::chrono::hours(1));
}

std::size_t eskiGeciciDosyalariSil(const std::string& klasorMetni, std::chrono::seconds yas) {
  std::error_code ec;
  // Built from char8_t so that the bytes are read as UTF-8 on Windows too, not in the ANSI code
  // page.
  const fs::path klasor(std::u8string(reinterpret_cast<const char8_t*>(klasorMetni.data()), klasorMetni.size()));
  const auto sinir = fs::file_time_type::clock::now() - yas;
  std::size_t silinen = 0;
  // A folder that cannot be opened or read on ends the loop without an exception; the count so far
  // is returned.
  for (fs::directory_iterator it(klasor, ec), son; !ec && it != son; it.increment(ec)) {
    const auto u8 = it->path().filename().u8string();
    const std::string_view ad(reinterpret_cast<const char*>(u8.data()), u8.size());
    if (!bizimAdimiz(ad)) continue;
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const auto zaman = it->last_write_time(e);
    // A recent file may belong to an operation still running. With one hour, a file written 59
    // minutes ago stays.
    if (e || zaman > sinir) continue;
    const auto yol = it->path().u8string();
    if (dosyaKaldir(std::string(reinterpret_cast<const char*>(yol.data()), yol.size()))) ++silinen;
  }
  return silinen;
}

}  // namespace varnik::sdl
