/*
 * Returns the version text that VARNIK_SURUM held at compile time.
 */
#include "cmd/api/surum.hpp"

namespace varnik {

const char* programSurumu() { return VARNIK_SURUM; }

}  // namespace varnik
