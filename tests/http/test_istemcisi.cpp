#include "test_istemcisi.hpp"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>

namespace varnik::test {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace {

tcp::endpoint uc(std::string_view makine, std::uint16_t port) {
  return tcp::endpoint(net::ip::make_address(std::string(makine)), port);
}

}  // namespace

TestIstemcisi::TestIstemcisi(std::uint16_t port, std::string_view makine, std::string_view kaynak) {
  error_code ec;
  if (!kaynak.empty()) {
    const auto hedef = uc(makine, port);
    soket_.open(hedef.protocol(), ec);
    if (!ec) soket_.bind(uc(kaynak, 0), ec);
    if (ec) return;
  }
  soket_.connect(uc(makine, port), ec);
  bagli_ = !ec;
}

void TestIstemcisi::calistir(std::chrono::milliseconds sinir) {
  sureDoldu_ = false;
  zamanlayici_.expires_after(sinir);
  zamanlayici_.async_wait([this](error_code ec) {
    if (ec) return;
    sureDoldu_ = true;
    error_code yoksay;
    soket_.cancel(yoksay);
  });
  ioc_.run();
  // run() leaves the context stopped once it is out of work; without restart() the next run()
  // would return at once, with its handlers uncalled.
  ioc_.restart();
}

bool TestIstemcisi::gonder(std::string_view veri, std::chrono::milliseconds sinir) {
  error_code hata = net::error::not_connected;
  net::async_write(soket_, net::buffer(veri.data(), veri.size()), [&](error_code ec, std::size_t) {
    hata = ec;
    zamanlayici_.cancel();
  });
  calistir(sinir);
  return !hata;
}

std::optional<Yanit> TestIstemcisi::yanitAl(bool basIstegi, std::chrono::milliseconds sinir) {
  http::response_parser<http::string_body> ayristirici;
  ayristirici.body_limit(64 * 1024 * 1024);
  ayristirici.skip(basIstegi);
  error_code hata = net::error::not_connected;
  http::async_read(soket_, tampon_, ayristirici, [&](error_code ec, std::size_t) {
    hata = ec;
    zamanlayici_.cancel();
  });
  calistir(sinir);
  if (hata) return std::nullopt;
  return ayristirici.release();
}

std::optional<Yanit> TestIstemcisi::gonderVeAl(std::string_view veri, std::chrono::milliseconds sinir) {
  http::response_parser<http::string_body> ayristirici;
  ayristirici.body_limit(64 * 1024 * 1024);
  error_code hata = net::error::not_connected;
  int bekleyen = 2;
  auto bitti = [&] {
    // Write and read each count down once, so 2 reaches 0 only when both are over. A failed write
    // leaves the read its time, and an answer already read survives a write cancelled at the
    // limit, since only the read sets hata.
    if (--bekleyen == 0) zamanlayici_.cancel();
  };
  net::async_write(soket_, net::buffer(veri.data(), veri.size()), [&](error_code, std::size_t) { bitti(); });
  http::async_read(soket_, tampon_, ayristirici, [&](error_code ec, std::size_t) {
    hata = ec;
    bitti();
  });
  calistir(sinir);
  if (hata) return std::nullopt;
  return ayristirici.release();
}

TestIstemcisi::Son TestIstemcisi::sonuBekle(std::chrono::milliseconds sinir) {
  // An earlier yanitAl may have taken in more than its answer; those bytes can no longer be read
  // from the socket.
  if (tampon_.size() > 0) return Son::veriGeldi;
  std::array<char, 4096> yer;
  error_code hata;
  std::size_t okunan = 0;
  soket_.async_read_some(net::buffer(yer), [&](error_code ec, std::size_t n) {
    hata = ec;
    okunan = n;
    zamanlayici_.cancel();
  });
  calistir(sinir);
  if (okunan > 0) return Son::veriGeldi;
  if (hata == net::error::eof) return Son::kapandi;
  // A wait cut off by the timer also ends in an error, so the flag must be checked before what
  // remains counts as a reset.
  if (sureDoldu_) return Son::sureDoldu;
  return Son::sifirlandi;
}

bool TestIstemcisi::veriBekle(std::chrono::milliseconds sinir) {
  if (tampon_.size() > 0) return true;
  error_code hata = net::error::not_connected;
  soket_.async_wait(tcp::socket::wait_read, [&](error_code ec) {
    hata = ec;
    zamanlayici_.cancel();
  });
  calistir(sinir);
  return !hata;
}

void TestIstemcisi::yazmayiKapat() {
  error_code yoksay;
  soket_.shutdown(tcp::socket::shutdown_send, yoksay);
}

void TestIstemcisi::kapat() {
  error_code yoksay;
  soket_.close(yoksay);
}

bool baglanilabilir(std::uint16_t port, std::string_view makine) {
  net::io_context ioc;
  tcp::socket s(ioc);
  error_code ec;
  s.connect(uc(makine, port), ec);
  return !ec;
}

}  // namespace varnik::test
