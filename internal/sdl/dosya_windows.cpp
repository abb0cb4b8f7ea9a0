#include <windows.h>

#include <string>
#include <utility>

#include "internal/sdl/dll_platform.hpp"
#include "internal/sdl/dosya.hpp"
#include "internal/sdl/utf16.hpp"

namespace varnik::sdl {
namespace {

class Tanitici {
 public:
  explicit Tanitici(HANDLE h) : h_(h) {}
  ~Tanitici() {
    if (acik()) CloseHandle(h_);
  }
  Tanitici(const Tanitici&) = delete;
  Tanitici& operator=(const Tanitici&) = delete;
  bool acik() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE h() const { return h_; }
  // Closes now, so that a late write error is not lost.
  bool kapat() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

std::wstring genis(const std::string& yol) {
  const std::u16string w = utf8ToUtf16(yol);
  return std::wstring(w.begin(), w.end());
}

Hata hata(const char* islem, const std::string& yol) {
  const DWORD e = GetLastError();
  return detail::sistemHatasi(e, std::string(islem) + " " + yol);
}

}  // namespace

Sonuclu<std::string> dosyaOku(const std::string& yol) {
  Tanitici t(CreateFileW(genis(yol).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.acik()) return std::unexpected(hata("open", yol));
  std::string icerik;
  // A pack file runs to tens of MB: one buffer of its size, not a string doubling as it
  // grows. Only a hint: the file is read to its end whatever its size turns out to be.
  LARGE_INTEGER boyut;
  if (GetFileSizeEx(t.h(), &boyut) && boyut.QuadPart > 0 &&
      static_cast<unsigned long long>(boyut.QuadPart) < icerik.max_size()) {
    icerik.reserve(static_cast<std::size_t>(boyut.QuadPart));
  }
  char tampon[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(t.h(), tampon, sizeof tampon, &n, nullptr)) return std::unexpected(hata("read", yol));
    if (n == 0) return icerik;
    icerik.append(tampon, n);
  }
}

Durum dosyaYaz(const std::string& yol, std::string_view icerik) {
  Tanitici t(CreateFileW(genis(yol).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.acik()) return std::unexpected(hata("open", yol));
  while (!icerik.empty()) {
    const DWORD parca = icerik.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(icerik.size());
    DWORD n = 0;
    if (!WriteFile(t.h(), icerik.data(), parca, &n, nullptr)) return std::unexpected(hata("write", yol));
    icerik.remove_prefix(n);
  }
  if (!t.kapat()) return std::unexpected(hata("close", yol));
  return {};
}

}  // namespace varnik::sdl

namespace varnik::sdl {
namespace {

HANDLE tutamagi(std::intptr_t t) { return reinterpret_cast<HANDLE>(t); }

}  // namespace

Sonuclu<AcikDosya> AcikDosya::okumaya(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

Sonuclu<AcikDosya> AcikDosya::okuyupSilmeye(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_READ | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

Sonuclu<AcikDosya> AcikDosya::yazmaya(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

AcikDosya::AcikDosya(AcikDosya&& o) noexcept
    : tutamak_(std::exchange(o.tutamak_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))),
      yol_(std::move(o.yol_)) {}

AcikDosya::~AcikDosya() {
  if (tutamagi(tutamak_) != INVALID_HANDLE_VALUE) CloseHandle(tutamagi(tutamak_));
}

Sonuclu<std::size_t> AcikDosya::oku(std::span<char> hedef) {
  const DWORD istenen = hedef.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(hedef.size());
  DWORD n = 0;
  if (!ReadFile(tutamagi(tutamak_), hedef.data(), istenen, &n, nullptr)) return std::unexpected(hata("read", yol_));
  return static_cast<std::size_t>(n);
}

Durum AcikDosya::yaz(std::string_view veri) {
  while (!veri.empty()) {
    const DWORD parca = veri.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(veri.size());
    DWORD n = 0;
    if (!WriteFile(tutamagi(tutamak_), veri.data(), parca, &n, nullptr)) return std::unexpected(hata("write", yol_));
    veri.remove_prefix(n);
  }
  return {};
}

Durum AcikDosya::kapat() {
  const HANDLE h = tutamagi(std::exchange(tutamak_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
  if (!CloseHandle(h)) return std::unexpected(hata("close", yol_));
  return {};
}

Durum dosyaYerineKoy(const std::string& kaynak, const std::string& hedef) {
  // Replacing an existing file is what MOVEFILE_REPLACE_EXISTING documents; the two lie in
  // one folder, so no copy is made.
  if (!MoveFileExW(genis(kaynak).c_str(), genis(hedef).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return std::unexpected(hata("rename", kaynak));
  }
  return {};
}

}  // namespace varnik::sdl
