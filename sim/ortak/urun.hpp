#pragma once
// A product as the library and the scale pass it around: item numbers with their value
// bytes, in the order the items were first written.

#include <cstdint>
#include <string>
#include <vector>

namespace varnik::sim {

struct Alan {
  std::int32_t no;
  std::string deger;  // opaque bytes, never interpreted
  bool operator==(const Alan&) const = default;
};

using UrunKaydi = std::vector<Alan>;

}  // namespace varnik::sim
