/*
 * Answers with a constant false, so main goes straight to serve.
 */
#include "cmd/api/mod.hpp"

namespace varnik {

Sonuclu<bool> servisModundaMi() { return false; }

}  // namespace varnik
