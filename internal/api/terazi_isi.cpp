#include "internal/api/terazi_isi.hpp"

#include "internal/ortak/log.hpp"

namespace varnik::api {

void bellekYetersizLogla(std::string_view rota) noexcept {
  try {
    loglaf("api: {}: {}", rota, kBellekYetersiz);
  } catch (...) {
    // Not even the log line fits: the answer still goes out.
  }
}

}  // namespace varnik::api
