/*
 * Reads and writes files through Win32 handles, either whole in one call or piece by piece through
 * an AcikDosya. Paths are widened by genis just before each system call. The whole-file functions
 * keep their handle in a local Tutamac, while an AcikDosya stores its own as an integer that
 * tutamaci turns back into a HANDLE. INVALID_HANDLE_VALUE marks "nothing to close" in both, and
 * errors take their number from GetLastError.
 */
#include <windows.h>

#include <string>
#include <utility>

#include "internal/ortak/sistem.hpp"
#include "internal/sdl/dosya.hpp"

namespace varnik::sdl {
namespace {

// Owns one handle for the length of a function, so every early return closes it. The empty mark is
// INVALID_HANDLE_VALUE and not null, because that is what CreateFileW returns on failure.
class Tutamac {
 public:
  explicit Tutamac(HANDLE h) : h_(h) {}
  ~Tutamac() {
    if (acik()) CloseHandle(h_);
  }
  Tutamac(const Tutamac&) = delete;
  Tutamac& operator=(const Tutamac&) = delete;
  bool acik() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE h() const { return h_; }
  // Closes now, so that a late write error is not lost.
  bool kapat() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE h_;
};

// Call it straight after the failed call. The number is read first, since building the text could
// make system calls that replace it.
Hata hata(const char* islem, const std::string& yol) {
  const DWORD e = GetLastError();
  return sistemHatasi(std::string(islem) + " " + yol, e);
}

}  // namespace

Sonuclu<std::string> dosyaOku(const std::string& yol) {
  Tutamac t(CreateFileW(genis(yol).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.acik()) return hataDon(hata("open", yol));
  std::string icerik;
  // A pack file runs to tens of MB: one buffer of its size, not a string doubling as it
  // grows. Only a hint: the file is read to its end whatever its size turns out to be.
  LARGE_INTEGER boyut;
  // The sign is checked before the cast to unsigned. The max_size test matters where size_t has 32
  // bits: a 5 GB file would make reserve throw or the cast drop the high bits, so such a size
  // gives no hint at all.
  if (GetFileSizeEx(t.h(), &boyut) && boyut.QuadPart > 0 &&
      static_cast<unsigned long long>(boyut.QuadPart) < icerik.max_size()) {
    icerik.reserve(static_cast<std::size_t>(boyut.QuadPart));
  }
  char tampon[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(t.h(), tampon, sizeof tampon, &n, nullptr)) return hataDon(hata("read", yol));
    // A successful read of zero bytes is how ReadFile reports the end of a file.
    if (n == 0) return icerik;
    icerik.append(tampon, n);
  }
}

// CREATE_ALWAYS empties an existing file at the open, so a write that fails later leaves only the
// part written so far.
Durum dosyaYaz(const std::string& yol, std::string_view icerik) {
  Tutamac t(CreateFileW(genis(yol).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.acik()) return hataDon(hata("open", yol));
  while (!icerik.empty()) {
    // WriteFile takes a 32-bit count, so one call is capped at 1 GiB: 1.5 GiB goes out as 1 GiB
    // and then 0.5 GiB.
    const DWORD parca = icerik.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(icerik.size());
    DWORD n = 0;
    if (!WriteFile(t.h(), icerik.data(), parca, &n, nullptr)) return hataDon(hata("write", yol));
    icerik.remove_prefix(n);
  }
  if (!t.kapat()) return hataDon(hata("close", yol));
  return {};
}

}  // namespace varnik::sdl

namespace varnik::sdl {
namespace {

// The header keeps the handle as intptr_t, which lets one class declaration serve both platforms
// without windows.h.
HANDLE tutamaci(std::intptr_t t) { return reinterpret_cast<HANDLE>(t); }

}  // namespace

// Sharing read, write and delete lets others write, rename or remove the file while it is open
// here.
Sonuclu<AcikDosya> AcikDosya::okumaya(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return hataDon(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

// Delete-on-close needs the DELETE right in the access mask. The system removes the file when its
// last handle closes, so no code here has to delete it, whichever way the caller leaves.
Sonuclu<AcikDosya> AcikDosya::okuyupSilmeye(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_READ | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return hataDon(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

// Write sharing is left out, so a second writer cannot open the file while this handle is open.
Sonuclu<AcikDosya> AcikDosya::yazmaya(const std::string& yol) {
  const HANDLE h = CreateFileW(genis(yol).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return hataDon(hata("open", yol));
  return AcikDosya(reinterpret_cast<std::intptr_t>(h), yol);
}

// The source gets the empty mark, so its destructor leaves the moved handle open.
AcikDosya::AcikDosya(AcikDosya&& o) noexcept
    : tutamac_(std::exchange(o.tutamac_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))),
      yol_(std::move(o.yol_)) {}

AcikDosya::~AcikDosya() {
  if (tutamaci(tutamac_) != INVALID_HANDLE_VALUE) CloseHandle(tutamaci(tutamac_));
}

// May return less than hedef holds, and a span above 1 GiB is read only in part, so callers repeat
// until 0.
Sonuclu<std::size_t> AcikDosya::oku(std::span<char> hedef) {
  const DWORD istenen = hedef.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(hedef.size());
  DWORD n = 0;
  if (!ReadFile(tutamaci(tutamac_), hedef.data(), istenen, &n, nullptr)) return hataDon(hata("read", yol_));
  return static_cast<std::size_t>(n);
}

Durum AcikDosya::yaz(std::string_view veri) {
  while (!veri.empty()) {
    const DWORD parca = veri.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(veri.size());
    DWORD n = 0;
    if (!WriteFile(tutamaci(tutamac_), veri.data(), parca, &n, nullptr)) return hataDon(hata("write", yol_));
    veri.remove_prefix(n);
  }
  return {};
}

Durum AcikDosya::kapat() {
  // Emptying the member first keeps the destructor from closing the same handle again, even if
  // CloseHandle fails.
  const HANDLE h = tutamaci(std::exchange(tutamac_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
  if (!CloseHandle(h)) return hataDon(hata("close", yol_));
  return {};
}

Durum dosyaYerineKoy(const std::string& kaynak, const std::string& hedef) {
  // Replacing an existing file is what MOVEFILE_REPLACE_EXISTING documents; the two lie in
  // one folder, so no copy is made.
  if (!MoveFileExW(genis(kaynak).c_str(), genis(hedef).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return hataDon(hata("rename", kaynak));
  }
  return {};
}

}  // namespace varnik::sdl
