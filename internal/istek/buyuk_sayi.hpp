#pragma once
// The JSON reader refuses a number beyond the range of a double (1e400, a 400-digit
// integer) as a broken body. For us such a number is only a price out of range, an
// integer out of range, or a value to skip, and it must get that answer. So before
// reading, each such number is replaced by "0" and spaces of the same length, and its
// text is kept for the decoder to put back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::istek {

struct GizliSayi {
  std::size_t son;     // offset just past the "0" that stands for it
  std::string metin;   // the number as sent
};

// The body with those numbers replaced, or nothing (and no copy) when it holds none.
// The numbers come out in body order.
std::optional<std::string> buyukSayilariGizle(std::string_view govde, std::vector<GizliSayi>& gizli);

}  // namespace varnik::istek
