#pragma once
// The server's whole life, shared by console and service mode: bind the library, make
// the scale client, serve the API on ADDR until `dur` fires, then stop in a fixed order.

#include <stop_token>

#include "internal/ortak/hata.hpp"

namespace varnik {

// No error after an orderly stop; the library's load error; or the listener's error.
Durum serve(std::stop_token dur);

}  // namespace varnik
