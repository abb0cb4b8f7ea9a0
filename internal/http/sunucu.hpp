#pragma once
// The HTTP/1.1 server in front of a router: accepts connections, reads requests
// within the configured limits, hands each one to the router and writes the answer. Work
// that the router defers waits in the server's queue and runs off the I/O threads (see
// eszamanliIs and kuyruk.hpp), with a context that
// ends when the client's connection is lost. Beast and Asio stay inside the
// implementation files.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "internal/http/kuyruk.hpp"
#include "internal/http/tipler.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::http {

struct SunucuAyarlari {
  // host:port. An empty host (":3005") means every interface; a host may be an IPv4
  // address, a bracketed IPv6 address ("[::1]:3005") or a name, which is resolved.
  // Port 0 takes a free port (see HttpSunucu::port).
  std::string adres;
  // Request line and headers must arrive within this time.
  std::chrono::milliseconds basliklarSiniri{10000};
  // The whole request, body included, must arrive within this time from its start.
  std::chrono::milliseconds okumaSiniri{30000};
  // The answer must be written within this time after the request headers were read.
  std::chrono::milliseconds yazmaSiniri{90000};
  // A kept-alive connection waits this long for its next request.
  std::chrono::milliseconds bostaSiniri{60000};
  // Bodies up to this many bytes are read; a longer one reaches the router marked
  // govdeSiniriAsildi and the connection is closed after the answer. The limit is the
  // handler's rule, so the server has none of its own: unless set, no body is read.
  std::size_t govdeSiniri = 0;
  // Deferred work that runs at once; 0 for no limit, each at once on a thread of its own.
  // Beyond it work waits in arrival order, at most bekleyenIsSiniri pieces; more is
  // refused (ErtelenmisIs::reddet answers).
  std::size_t eszamanliIs = 0;
  std::size_t bekleyenIsSiniri = 4096;
  // The answer to a request the server refuses itself (SunucuReddi); unless set, the
  // status's plain text ("400 Bad Request").
  std::function<HttpYanit(const SunucuReddi&)> sunucuReddi;
  // For tests of the accept loop: asked after each accepted connection; a non-zero
  // system error number drops the connection and counts as that accept's failure.
  std::function<int()> kabulHatasi;
};

class HttpSunucu {
 public:
  HttpSunucu(SunucuAyarlari ayarlar, Yonlendirici yonlendirici);
  // Stops whatever still runs (as kapat + bitir) and joins every thread it started. The
  // thread blocked in dinle() must have returned before the server is destroyed.
  ~HttpSunucu();

  HttpSunucu(const HttpSunucu&) = delete;
  HttpSunucu& operator=(const HttpSunucu&) = delete;

  // Binds the address and serves until kapat(); blocks the calling thread meanwhile. An
  // end through kapat() is no error (also when kapat() came first); an address that
  // cannot be parsed, resolved or bound is an error carrying the system's reason, and so
  // is an accept failure that is not temporary, which ends the listening.
  Durum dinle();

  // The bound port once listening; 0 before that and when binding failed.
  std::uint16_t port() const;
  // Connections accepted and not yet ended: what the graceful stop would wait for.
  std::size_t acikBaglantiSayisi() const;
  // Waits until dinle() has bound its address, failed, or kapat() was called; then port().
  std::uint16_t hazirBekle() const;

  // Graceful stop: stops accepting at once, closes idle connections, lets running
  // requests finish (their answers carry "Connection: close") and waits for them until
  // `sonAn`. Returns when every connection has ended or at `sonAn`; dinle() returns.
  void kapat(std::chrono::steady_clock::time_point sonAn);

  // The end of the graceful stop for deferred work: the queue hands out nothing more, so
  // no waiting work begins; the work running now goes on to its end, and what waits is
  // refused by bitir(). Once kapat() has returned and before what the work uses is
  // closed, so that nothing reaches it afterwards.
  void isleriDurdur();

  // The queue that deferred work waits in (see kuyruk.hpp): the router's work goes there
  // through the connections, and another producer may hand in work of its own.
  IsKuyrugu& isKuyrugu();

  // After kapat(): cancels the contexts of requests still running, closes their
  // connections and waits until their work threads and the I/O threads have ended.
  void bitir();

 private:
  struct Ic;
  std::unique_ptr<Ic> ic_;
};

}  // namespace varnik::http
