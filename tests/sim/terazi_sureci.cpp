#include "tests/sim/terazi_sureci.hpp"

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <boost/asio.hpp>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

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
  // fails the test instead of hanging it. The bound is generous: a loaded machine may take
  // long to start a process. Polling without asynchronous operations leaves nothing
  // pending on the I/O context, whose teardown under Wine would otherwise wait for the
  // cancelled accept for ever.
  const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The socket has nothing yet: try again later.
  const auto sonraDene = [](const boost::system::error_code& h) {
    return h == asio::error::would_block || h == asio::error::try_again;
  };
  // False once the bound has passed; otherwise a short pause before the next try.
  const auto bekle = [&] {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  };
  boost::system::error_code h;
  kabul.non_blocking(true, h);
  for (;;) {
    kabul.accept(i.kontrol, h);
    if (!h) break;
    if (!sonraDene(h)) return std::unexpected("terazi-sim bağlanmadı: " + h.message());
    if (!bekle()) return std::unexpected("terazi-sim 60 saniyede bağlanmadı");
  }
  kabul.close(h);
  std::string satir;
  i.kontrol.non_blocking(true, h);
  while (satir.find('\n') == std::string::npos) {
    char parca[256];
    const std::size_t n = i.kontrol.read_some(asio::buffer(parca), h);
    if (!h) {
      satir.append(parca, n);
    } else if (!sonraDene(h)) {
      return std::unexpected("terazi-sim hazır satırı gelmedi: " + h.message());
    } else if (!bekle()) {
      return std::unexpected("terazi-sim hazır satırı 60 saniyede gelmedi");
    }
  }
  i.kontrol.non_blocking(false, h);
  satir.erase(satir.find('\n') + 1);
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
