#pragma once
// An escaped surrogate that is not half of a pair ("\ud83c" alone, a low one alone, a
// high one before anything but a low one) is valid JSON, and a client that cuts a name in
// the middle of an emoji sends exactly that; the JSON reader refuses it. Before reading,
// each such escape is replaced by "\ufffd", which has the same length, so offsets into
// the body stay the same. Raw bytes are not touched: invalid UTF-8 stays refused.

#include <optional>
#include <string>
#include <string_view>

namespace varnik::istek {

// The body with every lone escaped surrogate replaced, or nothing (and no copy) when it
// holds none.
std::optional<std::string> yalnizVekilleriDegistir(std::string_view govde);

}  // namespace varnik::istek
