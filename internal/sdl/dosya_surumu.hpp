#pragma once
// A file's version as its version resource states it: what support asks first about the
// library in use.

#include <optional>
#include <string>

namespace varnik::sdl {

// "major.minor.build.revision" from the file's fixed version information; nothing when
// the file has no version resource or cannot be read. `yol` is UTF-8.
std::optional<std::string> dosyaSurumu(const std::string& yol);

}  // namespace varnik::sdl
