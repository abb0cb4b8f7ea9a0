#pragma once
// The seam between the HTTP server and what it serves: plain request and response values, so the
// router and handlers are pure functions that never see a socket.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "internal/ortak/baglam.hpp"

namespace varnik::http {

struct Baslik {
  std::string ad;
  std::string deger;
};

struct HttpIstek {
  std::string yontem;  // "GET", "POST", ...
  std::string hedef;   // the request target as sent: path and query
  std::string govde;
  // The body went beyond the server's limit (SunucuAyarlari::govdeSiniri): govde is
  // incomplete, and the server closes the connection after the answer.
  bool govdeSiniriAsildi = false;
  // The headers by which a browser's request for a web page is told from any other;
  // empty when the request did not carry them, repeated ones joined with ", ".
  std::optional<std::string> origin{};
  std::optional<std::string> secFetchSite{};
  std::optional<std::string> host{};
};

struct HttpYanit {
  unsigned durum = 200;
  std::vector<Baslik> basliklar;
  std::string govde;
};

// Work that may wait for minutes. The server runs it on a thread of its own and hands it
// the request's own context, which ends when the client's connection is lost.
using ErtelenmisIs = std::function<HttpYanit(const Baglam& istekBaglami)>;

// What the router makes of a request: an answer at once (validation failures, router
// answers), or work to run off the I/O threads.
using Yonlendirme = std::variant<HttpYanit, ErtelenmisIs>;

// The router as the server sees it. Called concurrently from I/O threads; must not block.
using Yonlendirici = std::function<Yonlendirme(HttpIstek& istek)>;

}  // namespace varnik::http
