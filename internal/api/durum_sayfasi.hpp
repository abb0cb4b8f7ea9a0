#pragma once
// "GET /": the status page for the shop PC's staff, durum_sayfasi.html built into the
// program. One page: its script and style are inside it, it loads nothing from elsewhere
// and works with no network. It reads /v1/durum every few seconds and reads a scale's information through
// /v1/terazi/bilgi; it never sends or deletes products.

#include "internal/http/tipler.hpp"

namespace varnik::api {

inline constexpr const char* kHtmlTuru = "text/html; charset=utf-8";

http::HttpYanit durumSayfasi();

}  // namespace varnik::api
