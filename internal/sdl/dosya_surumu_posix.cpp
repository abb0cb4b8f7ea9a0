// Shared objects carry no version resource.
#include "internal/sdl/dosya_surumu.hpp"

namespace varnik::sdl {

std::optional<std::string> dosyaSurumu(const std::string&) { return std::nullopt; }

}  // namespace varnik::sdl
