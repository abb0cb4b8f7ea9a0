#pragma once
// What differs by platform about the listening socket: its options, set before it is
// bound, and which of its accept failures pass by themselves.

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici);

// An accept failure that is temporary by nature, as the system documents it (out of
// descriptors, buffers or memory; a connection aborted or reset before it was accepted):
// accepting is tried again. Any other failure means the listening socket is unusable.
bool geciciKabulHatasi(const boost::system::error_code& ec);

}  // namespace varnik::http::detay
