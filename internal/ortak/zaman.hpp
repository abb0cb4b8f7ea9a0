#pragma once
// Moments as people at the shop PC read them: local time with its offset from UTC.

#include <chrono>
#include <string>

namespace varnik {

// RFC 3339 in local time, to the second: "2026-12-19T10:45:00+03:00".
std::string yerelZaman(std::chrono::system_clock::time_point an);

}  // namespace varnik
