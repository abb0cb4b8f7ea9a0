#pragma once
// The program's version, as the build set it.

namespace varnik {

// "0.1.0", or "0.1.0+1a2b3c4" when built from a git checkout.
const char* programSurumu();

}  // namespace varnik
