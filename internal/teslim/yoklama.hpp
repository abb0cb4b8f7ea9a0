#pragma once
// Whether a scale is there at all: a plain TCP connect to its address and port, closed at
// once. It costs the library nothing, so a switched-off scale is found out before a try
// would hold the library for the whole of its deadline.

#include <chrono>
#include <string>

#include "internal/ortak/hata.hpp"

namespace varnik::teslim {

inline constexpr std::chrono::milliseconds kYoklamaSuresi{2000};

// An error says why the connection was not accepted within `sure`.
Durum baglantiKabulEdiyor(const std::string& ip, int port, std::chrono::milliseconds sure = kYoklamaSuresi);

}  // namespace varnik::teslim
