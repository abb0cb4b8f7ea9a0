#pragma once
// A minimal HTTP/1.1 client for the process-level tests: one request per connection, and
// a raw connection for tests that decide every byte and its timing.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::test {

struct Yanit {
  int durum = 0;
  std::map<std::string, std::string> basliklar;  // names in lower case
  std::string govde;
};

// Nothing when the connection is refused or breaks before a whole answer arrived.
// `ekBasliklar` is added verbatim ("Name: value\r\n" lines).
std::optional<Yanit> istek(int port, const std::string& yontem, const std::string& hedef,
                           const std::string& govde = {}, const std::string& ekBasliklar = {});

// Whether something accepts connections on 127.0.0.1:port.
bool baglanilabilir(int port);

// One whole answer from the front of `akis`, which then holds what follows it. Nothing
// (and `akis` unchanged) while the answer is incomplete. An answer to HEAD (`bas`) has no
// body, whatever its Content-Length says.
std::optional<Yanit> yanitCoz(std::string& akis, bool bas = false);

// The request bytes the tests send: Content-Length always when there is a body or the
// method carries one; `ekBasliklar` is added verbatim ("Name: value\r\n" lines).
std::string istekMetni(const std::string& yontem, const std::string& hedef, const std::string& govde = {},
                       const std::string& ekBasliklar = {});

// A TCP connection to 127.0.0.1:port that sends and reads exactly what the test says.
class HamBaglanti {
 public:
  explicit HamBaglanti(int port);
  ~HamBaglanti();
  HamBaglanti(HamBaglanti&& o) noexcept;
  HamBaglanti& operator=(HamBaglanti&&) = delete;
  HamBaglanti(const HamBaglanti&) = delete;
  HamBaglanti& operator=(const HamBaglanti&) = delete;

  bool bagli() const { return fd_ >= 0; }
  // False once the peer has closed or reset the connection.
  bool gonder(std::string_view bayt);
  // No more bytes from us; the peer reads the end of the input.
  void yazmayiKapat();
  // Everything that arrives within `sure`, or until the peer closes; `kapandi` says
  // whether it did (a reset counts as closed).
  struct Okunan {
    std::string bayt;
    bool kapandi = false;
  };
  Okunan oku(std::chrono::milliseconds sure);
  // Reads until `akis` holds a whole answer, the peer closes, or `sure` passes.
  std::optional<Yanit> yanitAl(std::chrono::milliseconds sure, bool bas = false);
  // What arrived but was not part of an answer taken by yanitAl.
  const std::string& artan() const { return artan_; }
  bool kapandi() const { return kapandi_; }

 private:
  // One read of what is there (waiting up to `sure` for it) into artan_.
  bool birKezOku(std::chrono::milliseconds sure);

  int fd_ = -1;
  std::string artan_;
  bool kapandi_ = false;
};

}  // namespace varnik::test
