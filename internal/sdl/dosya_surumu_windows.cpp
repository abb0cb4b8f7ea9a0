// The file version from the VS_FIXEDFILEINFO block of the version resource, as the
// file's properties in Explorer show it.
#include <windows.h>

#include <fmt/format.h>

#include <vector>

#include "internal/sdl/dosya_surumu.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik::sdl {

std::optional<std::string> dosyaSurumu(const std::string& yol) {
  // Must outlive both version calls, since ad points into its buffer.
  const std::u16string genis = utf8ToUtf16(yol);
  const auto* ad = reinterpret_cast<LPCWSTR>(genis.c_str());
  DWORD yoksayilan = 0;
  const DWORD boyut = GetFileVersionInfoSizeW(ad, &yoksayilan);
  if (boyut == 0) return std::nullopt;
  // The size call comes first because the resource is copied into a buffer of ours.
  std::vector<unsigned char> kaynak(boyut);
  if (!GetFileVersionInfoW(ad, 0, boyut, kaynak.data())) return std::nullopt;
  void* blok = nullptr;
  UINT uzunluk = 0;
  // blok points into kaynak rather than to a copy, so kaynak has to live until the text is
  // formatted. The length is checked before any field is read.
  if (!VerQueryValueW(kaynak.data(), L"\\", &blok, &uzunluk) || blok == nullptr ||
      uzunluk < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  const auto* bilgi = static_cast<const VS_FIXEDFILEINFO*>(blok);
  if (bilgi->dwSignature != 0xFEEF04BD) return std::nullopt;
  return fmt::format("{}.{}.{}.{}", HIWORD(bilgi->dwFileVersionMS), LOWORD(bilgi->dwFileVersionMS),
                     HIWORD(bilgi->dwFileVersionLS), LOWORD(bilgi->dwFileVersionLS));
}

}  // namespace varnik::sdl
