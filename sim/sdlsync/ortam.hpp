#pragma once
// What the library needs of the operating system besides sockets: the thread's
// last-error value, the process environment, and the platform's numbers for the
// failures the library reports itself.

#include <cstdint>
#include <optional>
#include <string>

namespace varnik::sim {

// Windows GetLastError / SetLastError; natively errno.
std::uint32_t sonHataOku() noexcept;
void sonHataYaz(std::uint32_t kod) noexcept;

// The variable's bytes, or nothing when it is not set (an empty value is a value).
std::optional<std::string> ortamDegiskeni(const char* ad);

// Failures the library names itself; each maps to the platform's own number.
enum class SistemHatasi {
  GecersizTutamak,  // a handle the library did not make, or one already destroyed
  GecersizArguman,
  HazirDegil,       // the agent is not running
  AgErisilemez,     // an address outside the loopback network
  AdresKullanilamaz,  // port 0
  BaglantiKoptu,    // the scale closed the line before answering
  Iptal,            // Disconnect or Stop ended the exchange
  ZamanAsimi,
  BellekYok,
  DosyaYok,
};
std::int32_t sistemKodu(SistemHatasi h) noexcept;

// The reason the last failed fopen gave (Windows: its last-error value; natively errno).
std::int32_t dosyaHatasi() noexcept;

// Holds a task's file open, as a library still at work on it would: on Windows without
// sharing its deletion, so that the file cannot be removed meanwhile. `yol` is in the
// ANSI code page, as the task was given it. A file that cannot be opened is not held.
class AcikDosya {
 public:
  explicit AcikDosya(const std::string& yol);
  ~AcikDosya();
  AcikDosya(const AcikDosya&) = delete;
  AcikDosya& operator=(const AcikDosya&) = delete;

 private:
  std::intptr_t tutamak_;
};

}  // namespace varnik::sim
