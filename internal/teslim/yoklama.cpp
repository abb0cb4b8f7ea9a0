/*
 * Tries one TCP connect on a private io_context, blocking the caller until it succeeds, fails or
 * runs out of time. The address must be numeric IPv4, as no name is looked up.
 */
#include "internal/teslim/yoklama.hpp"

#include <fmt/format.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>

#include "internal/ortak/sistem.hpp"

namespace varnik::teslim {

namespace asio = boost::asio;

Durum baglantiKabulEdiyor(const std::string& ip, int port, std::chrono::milliseconds sure) {
  constexpr const char* kKabulEtmedi = "terazi bağlantı kabul etmedi";
  boost::system::error_code ec;
  const auto adres = asio::ip::make_address_v4(ip, ec);
  if (ec) return hataDon(sistemHatasi(kKabulEtmedi, ec));
  asio::io_context io;
  asio::ip::tcp::socket soket(io);
  std::optional<boost::system::error_code> sonuc;
  soket.async_connect(asio::ip::tcp::endpoint(adres, static_cast<unsigned short>(port)),
                      [&](const boost::system::error_code& e) { sonuc = e; });
  // The connect ends, or its time does: the socket's close takes back what is pending.
  io.run_for(sure);
  // An empty sonuc means the handler never ran within sure, while a set one holds the connect's
  // own result. run_for returns early once the handler has run, because no work is left.
  if (!sonuc) return hataDon(fmt::format("{}: {} ms içinde yanıt yok", kKabulEtmedi, sure.count()));
  if (*sonuc) return hataDon(sistemHatasi(kKabulEtmedi, *sonuc));
  soket.close(ec);
  return {};
}

}  // namespace varnik::teslim
