#include "internal/sdl/gecici_dosya.hpp"

#include "internal/sdl/kalan_dosyalar.hpp"

#include <filesystem>
#include <random>
#include <system_error>

namespace varnik::sdl {
namespace fs = std::filesystem;
namespace {

// Our texts are UTF-8; std::filesystem on Windows would read a plain std::string in the
// ANSI code page, so paths go through char8_t.
fs::path yolDan(const std::string& s) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string metneCevir(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

}  // namespace

Sonuclu<std::string> geciciDosyaOlustur(std::string_view onek) {
  std::error_code ec;
  const fs::path klasor = fs::temp_directory_path(ec);
  if (ec) return hataDon(ec.message());
  thread_local std::mt19937 uretici{std::random_device{}()};
  std::error_code sonHata;
  // A clash with an existing name is retried with a new number; any other failure ends it.
  for (int deneme = 0; deneme < 10000; ++deneme) {
    std::string ad(onek);
    ad += std::to_string(uretici());
    ad += ".txt";
    std::string yol = metneCevir(klasor / yolDan(ad));
    if (yeniDosyaOlustur(yol, sonHata)) return yol;
    if (sonHata != std::errc::file_exists) break;
  }
  return hataDon(Hata::sistem(static_cast<std::uint32_t>(sonHata.value()), sonHata.message()));
}

DosyaSilici::~DosyaSilici() {
  if (yol_.empty()) return;
  if (kalan_ != nullptr) {
    kalan_->kaldir(yol_);
  } else {
    dosyaSil(yol_);
  }
}

void dosyaSil(const std::string& yol) noexcept {
  std::error_code ec;
  fs::remove(yolDan(yol), ec);
}

std::optional<std::string> mutlakYol(const std::string& yol) {
  std::error_code ec;
  fs::path p = fs::absolute(yolDan(yol), ec);
  if (ec) return std::nullopt;
  return metneCevir(p.lexically_normal());
}

std::optional<std::uintmax_t> dosyaBoyutu(const std::string& yol) {
  std::error_code ec;
  const auto boyut = fs::file_size(yolDan(yol), ec);
  if (ec) return std::nullopt;
  return boyut;
}

}  // namespace varnik::sdl
