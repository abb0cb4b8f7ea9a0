#pragma once
// The lines of --kayit: what the scale received, one JSON object per task.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ortak/urun.hpp"

namespace varnik::sim {

// A JSON string of the bytes: valid UTF-8 is kept, every byte that is not part of a
// well-formed sequence becomes \ufffd, and quotes, backslashes and control characters
// are escaped.
std::string jsonMetni(std::string_view bayt);

// {"gorev":2,"urunler":[{"2":"...","4":"..."}]}: item numbers as keys, in the order the
// items arrived.
std::string urunKaydiSatiri(std::uint32_t kod, const std::vector<UrunKaydi>& urunler);
// {"gorev":61}, and the same for any task that carries no products.
std::string gorevSatiri(std::uint32_t kod);
// A send task whose body could not be read: {"gorev":2,"hata":"bozuk veri"}.
std::string bozukGorevSatiri(std::uint32_t kod);

}  // namespace varnik::sim
