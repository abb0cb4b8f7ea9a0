#pragma once
// A setting of whole hours from the environment, as the deliveries and the record read
// theirs.

#include <chrono>
#include <optional>
#include <string>

namespace varnik::teslim {

// The hours in variable `ad`: none when it is unset or empty; `varsayilan` with a line in
// `uyari` when it is not a whole number from 1 to `enCok`.
std::optional<std::chrono::hours> saatAyari(const char* ad, int varsayilan, int enCok, std::string& uyari);

}  // namespace varnik::teslim
