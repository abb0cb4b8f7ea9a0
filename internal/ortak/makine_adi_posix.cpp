#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "internal/ortak/makine_adi.hpp"

namespace varnik {

// The kernel's host name, and its first label when it is a fully qualified one. Its
// fully qualified form would take a resolver query, which may hang on a bad network.
std::vector<std::string> makineAdlari() {
  char tampon[HOST_NAME_MAX + 1] = {};
  if (gethostname(tampon, sizeof tampon - 1) != 0 || tampon[0] == '\0') return {};
  std::vector<std::string> adlar{std::string(tampon)};
  if (const auto nokta = adlar[0].find('.'); nokta != std::string::npos && nokta > 0) {
    adlar.push_back(adlar[0].substr(0, nokta));
  }
  return adlar;
}

}  // namespace varnik
