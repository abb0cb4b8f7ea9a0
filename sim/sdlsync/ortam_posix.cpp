/*
 * Backs the thread's last-error value with errno and translates the library's failures into errno
 * numbers. Other C and system calls may change errno as well, so sonHataOku and dosyaHatasi have
 * to be called straight after the call they concern. AcikDosya owns one descriptor from
 * construction to destruction.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "sim/sdlsync/ortam.hpp"

namespace varnik::sim {

std::uint32_t sonHataOku() noexcept { return static_cast<std::uint32_t>(errno); }

void sonHataYaz(std::uint32_t kod) noexcept { errno = static_cast<int>(kod); }

std::optional<std::string> ortamDegiskeni(const char* ad) {
  const char* deger = std::getenv(ad);
  if (deger == nullptr) return std::nullopt;
  return std::string(deger);
}

std::int32_t sistemKodu(SistemHatasi h) noexcept {
  switch (h) {
    case SistemHatasi::GecersizTutamak: return EBADF;
    case SistemHatasi::GecersizArguman: return EINVAL;
    case SistemHatasi::HazirDegil: return ENOTCONN;
    case SistemHatasi::AgErisilemez: return ENETUNREACH;
    case SistemHatasi::AdresKullanilamaz: return EADDRNOTAVAIL;
    case SistemHatasi::BaglantiKoptu: return ECONNRESET;
    case SistemHatasi::Iptal: return ECANCELED;
    case SistemHatasi::ZamanAsimi: return ETIMEDOUT;
    case SistemHatasi::BellekYok: return ENOMEM;
    case SistemHatasi::DosyaYok: return ENOENT;
  }
  return EINVAL;
}

std::int32_t dosyaHatasi() noexcept { return errno; }

// Here an open file can be removed all the same; it is held only for the timing.
AcikDosya::AcikDosya(const std::string& yol) : tutamak_(::open(yol.c_str(), O_RDONLY | O_CLOEXEC)) {}

AcikDosya::~AcikDosya() {
  // A failed open left -1 and there is nothing to close; 0 is a valid descriptor.
  if (tutamak_ >= 0) ::close(static_cast<int>(tutamak_));
}

}  // namespace varnik::sim
