/*
 * Creates the handle table on the first call, which C++ makes thread-safe.
 */
#include "sim/sdlsync/tutamaklar.hpp"

namespace varnik::sim {

Tutamaklar& tutamaklar() {
  static Tutamaklar* const tablo = new Tutamaklar;
  return *tablo;
}

}  // namespace varnik::sim
