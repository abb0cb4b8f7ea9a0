#pragma once
// Console or service: the process runs as a service when the service control manager
// started it, that is when its parent is "services.exe" running in session 0.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

// The decision on the facts alone. The name is compared without regard to ASCII case
// (and only ASCII case: the comparison must not depend on a Turkish or any other
// locale); a parent that could not be found means console mode.
bool servisModuKarari(std::string_view ebeveynAdi, bool ebeveynBulundu, std::uint32_t oturum);

// True when started by the service control manager; an error when the system could not
// answer. Off Windows there is no service manager, so always false.
Sonuclu<bool> servisModundaMi();

#ifdef _WIN32
// The facts servisModundaMi decides on, as the system reports them.
struct EbeveynSureci {
  bool bulundu = false;
  std::string ad;  // UTF-8 file name of its executable, without the folder
  std::uint32_t oturum = 0;
};
Sonuclu<EbeveynSureci> ebeveynSureci();
#endif

}  // namespace varnik
