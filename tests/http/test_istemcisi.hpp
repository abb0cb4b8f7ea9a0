#pragma once
// A raw HTTP client for the server tests: bytes go out exactly as written, answers are
// parsed with Beast, and every wait has its own limit so a fault ends a test instead of
// hanging it. A limit that passes cancels the wait but keeps the connection.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::test {

using Yanit = boost::beast::http::response<boost::beast::http::string_body>;

class TestIstemcisi {
 public:
  // How the wait for the server's end of the connection ended.
  enum class Son { kapandi, sifirlandi, veriGeldi, sureDoldu };

  // `kaynak`: the local address to connect from (another loopback address, say); empty
  // for the system's choice.
  explicit TestIstemcisi(std::uint16_t port, std::string_view makine = "127.0.0.1", std::string_view kaynak = {});

  bool bagli() const { return bagli_; }

  // Writes every byte; false when the connection failed or the limit passed first.
  bool gonder(std::string_view veri, std::chrono::milliseconds sinir = std::chrono::seconds(10));

  // Reads one answer. basIstegi: the answer to HEAD, whose length announces no body.
  std::optional<Yanit> yanitAl(bool basIstegi = false, std::chrono::milliseconds sinir = std::chrono::seconds(10));

  // Writes `veri` and reads one answer at the same time, for requests the server may
  // answer before it has read them whole. The write may fail; the answer is what counts.
  std::optional<Yanit> gonderVeAl(std::string_view veri, std::chrono::milliseconds sinir = std::chrono::seconds(20));

  // Reads until the server ends the connection, data arrives or the limit passes.
  Son sonuBekle(std::chrono::milliseconds sinir = std::chrono::seconds(10));

  // Waits until the server has sent something (or ended the connection), reading none
  // of it; false when the limit passed first.
  bool veriBekle(std::chrono::milliseconds sinir = std::chrono::seconds(10));

  // Ends the client's sending side; the server may still answer.
  void yazmayiKapat();

  void kapat();

 private:
  // Runs the I/O context until the started operations are done or `sinir` passes;
  // then pending operations are cancelled and run to their end.
  void calistir(std::chrono::milliseconds sinir);

  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::socket soket_{ioc_};
  boost::asio::steady_timer zamanlayici_{ioc_};
  boost::beast::flat_buffer tampon_;
  bool bagli_ = false;
  bool sureDoldu_ = false;
};

// Whether a TCP connection to the port is accepted at all (a refused one fails at once).
bool baglanilabilir(std::uint16_t port, std::string_view makine = "127.0.0.1");

}  // namespace varnik::test
