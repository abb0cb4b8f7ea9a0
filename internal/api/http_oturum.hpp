#pragma once
// One accepted connection, served request after request until it ends. Internal to the
// server; the Beast types stay in http_oturum.cpp.

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "internal/api/http_ortam.hpp"

namespace varnik::api::detay {

class Oturum;

// Registers the connection in ortam.kayit and starts reading its first request. The
// connection keeps itself alive until it has ended and then leaves the register.
void oturumBaslat(SunucuOrtami& ortam, boost::asio::ip::tcp::socket soket);

// Closes the connection if it is waiting for a request of which nothing has arrived yet.
void bostaysaKapat(const std::shared_ptr<Oturum>& oturum);

// Cancels the running request's context and closes the connection; `sonra` runs on the
// connection's strand once that is done.
void iptalEt(const std::shared_ptr<Oturum>& oturum, std::function<void()> sonra);

}  // namespace varnik::api::detay
