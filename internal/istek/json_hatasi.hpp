#pragma once
// Our own sentence for a body that is not JSON, naming the byte where the reader stopped;
// the reader's own description is never passed on.

#include <rapidjson/error/error.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace varnik::istek {

// `konum` is the reader's offset into `metin`; `bas` is added to it for the position that
// the sentence names (the bytes left out in front of the text).
std::string sozdizimiAyrintisi(rapidjson::ParseErrorCode kod, std::size_t konum, std::string_view metin,
                               std::size_t bas);

// "bayt 1.234" for a position in the body.
std::string baytKonumu(std::size_t konum);

}  // namespace varnik::istek
