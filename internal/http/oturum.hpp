#pragma once
// One accepted connection, served request after request until it ends. Internal to the
// server; the Beast types stay in oturum.cpp.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "internal/http/ortam.hpp"

namespace varnik::http::detay {

class Oturum;

// A connection's socket, bound to the concrete executor of the I/O context that serves
// it: no type-erased executor is copied and destroyed on every operation.
using BaglantiSoketi =
    boost::asio::ip::tcp::socket::rebind_executor<boost::asio::io_context::executor_type>::other;

// Adds the connection to ortam.oturumlar and starts reading its first request. The
// connection keeps itself alive until it has ended and then leaves that list.
void oturumBaslat(SunucuOrtami& ortam, BaglantiSoketi soket);

// Closes the connection if it is waiting for a request of which nothing has arrived yet.
void bostaysaKapat(const std::shared_ptr<Oturum>& oturum);

// Cancels the running request's context and closes the connection; `sonra` runs on the
// thread of the connection's I/O context once that is done.
void iptalEt(const std::shared_ptr<Oturum>& oturum, std::function<void()> sonra);

}  // namespace varnik::http::detay
