#include "tests/sim/terazi_sureci.hpp"

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <boost/asio.hpp>

#include <charconv>
#include <chrono>
#include <cstdlib>

namespace varnik::sim::test {

namespace asio = boost::asio;
using asio::ip::tcp;

struct TeraziSureci::Ic {
  asio::io_context io;
  tcp::socket kontrol{io};
  long surec = 0;
};

TeraziSureci::TeraziSureci(std::unique_ptr<Ic> ic, std::uint16_t port) : ic_(std::move(ic)), port_(port) {}

TeraziSureci::~TeraziSureci() {
  boost::system::error_code e;
  ic_->kontrol.close(e);
  programiBekle(ic_->surec);
}

std::expected<std::unique_ptr<TeraziSureci>, std::string> TeraziSureci::baslat(std::vector<std::string> argumanlar) {
  if (auto neden = teraziSimYoksaNeden()) return std::unexpected(*neden);

  auto ic = std::make_unique<Ic>();
  Ic& i = *ic;
  tcp::acceptor kabul(i.io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  argumanlar.insert(argumanlar.end(), {"--port", "0", "--ebeveyn-port", std::to_string(kabul.local_endpoint().port())});
  auto surec = programBaslat(teraziSimYolu(), argumanlar);
  if (!surec) return std::unexpected(surec.error());
  i.surec = *surec;
  // From here on the object owns the process: every way out closes the control
  // connection and reaps it.
  std::unique_ptr<TeraziSureci> sureci(new TeraziSureci(std::move(ic), 0));

  // Accept and read the ready line within a bound, so a simulator that fails to come up
  // fails the test instead of hanging it.
  std::string satir;
  bool kabulEdildi = false;
  asio::streambuf tampon;
  kabul.async_accept(i.kontrol, [&](const boost::system::error_code& h) {
    if (h) return;
    kabulEdildi = true;
    asio::async_read_until(i.kontrol, tampon, '\n', [&](const boost::system::error_code& h2, std::size_t n) {
      if (!h2) satir.assign(asio::buffers_begin(tampon.data()), asio::buffers_begin(tampon.data()) + n);
    });
  });
  i.io.run_for(std::chrono::seconds(20));
  boost::system::error_code e;
  kabul.close(e);
  if (satir.empty()) return std::unexpected(kabulEdildi ? "terazi-sim hazır satırı gelmedi" : "terazi-sim bağlanmadı");
  const std::string onek = "terazi-sim dinliyor 127.0.0.1:";
  if (satir.rfind(onek, 0) != 0 ||
      std::from_chars(satir.data() + onek.size(), satir.data() + satir.size(), sureci->port_).ec != std::errc()) {
    return std::unexpected("beklenmeyen hazır satırı: " + satir);
  }
  return sureci;
}

std::string teraziSimYolu() {
  if (const char* ortam = std::getenv("VARNIK_TERAZI_SIM"); ortam != nullptr && *ortam != '\0') return ortam;
  return VARNIK_TERAZI_SIM;
}

std::optional<std::string> teraziSimYoksaNeden() {
  const std::string yol = teraziSimYolu();
  if (yol.empty()) return "terazi-sim yolu bilinmiyor: VARNIK_TERAZI_SIM verilmedi";
  return programYoksaNeden(yol);
}

}  // namespace varnik::sim::test
