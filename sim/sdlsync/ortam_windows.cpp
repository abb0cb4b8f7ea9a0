/*
 * Backs the last-error value with the Win32 one and translates the library's failures into Win32
 * and Winsock numbers. ortamDegiskeni changes that value itself, so a caller who needs it must
 * save it first. winsock2.h has to come before windows.h, which can otherwise pull in the older
 * winsock.h with clashing declarations.
 */
#include <winsock2.h>
#include <windows.h>

#include "sim/sdlsync/ortam.hpp"

namespace varnik::sim {

std::uint32_t sonHataOku() noexcept { return GetLastError(); }

void sonHataYaz(std::uint32_t kod) noexcept { SetLastError(kod); }

// Read from the process block rather than the C runtime's copy, so that a variable the
// host program set with SetEnvironmentVariable is seen too.
std::optional<std::string> ortamDegiskeni(const char* ad) {
  // A length of 0 is ambiguous, so the error is cleared first; only ERROR_ENVVAR_NOT_FOUND then
  // means unset.
  SetLastError(0);
  DWORD gereken = GetEnvironmentVariableA(ad, nullptr, 0);
  if (gereken == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::string deger(gereken, '\0');
  // The first call counts the terminating zero and a successful second one does not: for abc,
  // gereken is 4 and yazilan 3. A result of gereken or more means the value grew in between.
  DWORD yazilan = GetEnvironmentVariableA(ad, deger.data(), gereken);
  if (yazilan >= gereken) return std::nullopt;  // changed under us; treat as unset
  deger.resize(yazilan);
  return deger;
}

std::int32_t sistemKodu(SistemHatasi h) noexcept {
  switch (h) {
    case SistemHatasi::GecersizTutamak: return ERROR_INVALID_HANDLE;
    case SistemHatasi::GecersizArguman: return ERROR_INVALID_PARAMETER;
    case SistemHatasi::HazirDegil: return ERROR_NOT_READY;
    case SistemHatasi::AgErisilemez: return WSAENETUNREACH;
    case SistemHatasi::AdresKullanilamaz: return WSAEADDRNOTAVAIL;
    case SistemHatasi::BaglantiKoptu: return WSAECONNRESET;
    case SistemHatasi::Iptal: return ERROR_OPERATION_ABORTED;
    case SistemHatasi::ZamanAsimi: return WSAETIMEDOUT;
    case SistemHatasi::BellekYok: return ERROR_NOT_ENOUGH_MEMORY;
    case SistemHatasi::DosyaYok: return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_INVALID_PARAMETER;
}

std::int32_t dosyaHatasi() noexcept {
  DWORD kod = GetLastError();
  // A failure should not carry 0, so a missing reason becomes ERROR_FILE_NOT_FOUND.
  return kod != 0 ? static_cast<std::int32_t>(kod) : ERROR_FILE_NOT_FOUND;
}

AcikDosya::AcikDosya(const std::string& yol)
    : tutamak_(reinterpret_cast<std::intptr_t>(CreateFileA(yol.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

AcikDosya::~AcikDosya() {
  const HANDLE h = reinterpret_cast<HANDLE>(tutamak_);
  // CreateFileA signals failure with INVALID_HANDLE_VALUE, not null.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace varnik::sim
