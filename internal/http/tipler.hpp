#pragma once
// The seam between the HTTP server and what it serves: plain request and response values, so the
// router and handlers are pure functions that never see a socket.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "internal/ortak/baglam.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::http {

struct Baslik {
  std::string ad;
  std::string deger;
};

// Why a body could not be read in full, as the server saw it.
struct GovdeKesintisi {
  enum class Neden {
    Sinir,     // it went beyond the body limit (or announced that it would)
    Sure,      // the read limit passed before it was complete
    Baglanti,  // the input ended before the body did
    Bozuk,     // its chunked framing was broken
  };
  Neden neden = Neden::Sinir;
  std::uint64_t gelen = 0;              // body bytes that had arrived by then
  std::chrono::milliseconds okumaSiniri{0};  // the server's read limit, counted from the request's start
};

struct HttpIstek {
  std::string yontem;  // "GET", "POST", ...
  std::string hedef;   // the request target as sent: path and query
  std::string govde;
  // The body went beyond the server's limit (SunucuAyarlari::govdeSiniri): govde is
  // incomplete, and the server closes the connection after the answer.
  bool govdeSiniriAsildi = false;
  // Set beside govdeSiniriAsildi by the server: what stopped the body.
  std::optional<GovdeKesintisi> govdeKesintisi{};
  // The headers by which a browser's request for a web page is told from any other;
  // empty when the request did not carry them, repeated ones joined with ", ".
  std::optional<std::string> origin{};
  std::optional<std::string> secFetchSite{};
  // Sec-Fetch-Mode and Sec-Fetch-Dest: a top-level navigation ("navigate", "document") is
  // told from a page's own requests.
  std::optional<std::string> secFetchMode{};
  std::optional<std::string> secFetchDest{};
  // Host as sent, or the authority of an absolute-form target, which then stands for it.
  std::optional<std::string> host{};
  // How the body is written: its media type with parameters and its content coding, as
  // sent (repeated ones joined with ", "); empty when the request did not carry them.
  std::optional<std::string> icerikTuru{};
  std::optional<std::string> icerikKodlamasi{};
  // The peer's address as text ("127.0.0.1"); empty when unknown.
  std::string istemciAdresi{};
  // Sec-Purpose and Purpose: a browser's prefetch or prerender rather than a visit.
  std::optional<std::string> secPurpose{};
  std::optional<std::string> purpose{};
  // The access key's header, and a browser's CORS preflight questions
  // (Access-Control-Request-Method, -Headers, -Private-Network).
  std::optional<std::string> authorization{};
  std::optional<std::string> onUcusYontemi{};
  std::optional<std::string> onUcusBasliklari{};
  std::optional<std::string> onUcusOzelAg{};
  // The headers of a stored delivery, repeated ones joined with ", " likewise.
  std::optional<std::string> prefer{};
  std::optional<std::string> idempotencyKey{};
};

struct HttpYanit {
  unsigned durum = 200;
  std::vector<Baslik> basliklar;
  std::string govde;
};

// A request the server refuses itself, before any router sees it: its syntax or framing
// is broken (400), or its request line and headers are over the limit (431). The
// connection is closed after the answer.
struct SunucuReddi {
  unsigned durum = 400;
  std::string ayrinti;  // what was wrong, in a sentence of the server's own
};

// Work that may wait for minutes, with its own answer for the case that it never runs.
// The server queues it (see IsKuyrugu), runs it off the I/O threads and hands it the
// request's own context, which ends when the client's connection is lost. When the
// server does not run it at all (it cannot be queued, or the client went away while it
// waited), the refusal answers, given the reason. Whatever either of them throws is
// answered 500 and logged; neither ends the process.
class ErtelenmisIs {
 public:
  using Calistir = std::function<HttpYanit(const Baglam& istekBaglami)>;
  using Reddet = std::function<HttpYanit(const Hata& neden)>;

  ErtelenmisIs() = default;  // no work: the server answers 500
  ErtelenmisIs(Calistir calistir, Reddet reddet)
      : calistir_(std::move(calistir)), reddet_(std::move(reddet)) {}

  HttpYanit operator()(const Baglam& istekBaglami) const { return calistir_(istekBaglami); }
  HttpYanit reddet(const Hata& neden) const { return reddet_(neden); }
  // Work only with both halves.
  explicit operator bool() const noexcept { return calistir_ && reddet_; }

 private:
  Calistir calistir_;
  Reddet reddet_;
};

// What the router makes of a request: an answer at once (validation failures, router
// answers), or work to run off the I/O threads.
using Yonlendirme = std::variant<HttpYanit, ErtelenmisIs>;

// The router as the server sees it. Called concurrently from I/O threads; must not block.
using Yonlendirici = std::function<Yonlendirme(HttpIstek& istek)>;

}  // namespace varnik::http
