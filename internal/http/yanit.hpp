#pragma once
// How a router answer goes on the wire, decided apart from the socket code: the server
// owns the framing headers, every answer carries Date and Content-Length, and an answer
// to HEAD keeps the length of the body it does not send.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::http::detay {

struct GidenYanit {
  unsigned durum = 200;
  std::vector<Baslik> basliklar;  // without Content-Length, Transfer-Encoding, Connection
  std::string govde;              // empty for HEAD
  std::size_t uzunluk = 0;        // the Content-Length to send
};

// A status outside 100..999 becomes a plain 500. Headers the server frames itself, and
// headers that could not be sent safely (CR, LF or NUL in them, a name that is no
// token), are dropped.
GidenYanit yanitiHazirla(HttpYanit yanit, bool basIstegi, std::chrono::system_clock::time_point simdi);

inline constexpr const char* kDuzMetinTuru = "text/plain; charset=utf-8";

// The one builder of plain-text answers: the server's own ("400 Bad Request" and the
// like) as they are, the router's with the headers it adds.
HttpYanit metinYaniti(unsigned durum, std::string_view metin);

// IMF-fixdate, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpTarihi(std::chrono::system_clock::time_point an);

}  // namespace varnik::http::detay
