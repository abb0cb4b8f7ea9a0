#pragma once
// Options of the listening socket that differ by platform, set before it is bound.

#include <boost/asio/ip/tcp.hpp>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici);

}  // namespace varnik::http::detay
