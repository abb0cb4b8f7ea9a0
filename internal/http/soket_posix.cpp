#include "internal/http/soket.hpp"

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici) {
  // A restarted server binds at once even while connections of the previous one linger
  // in TIME_WAIT; a port that is really in use still refuses the bind.
  boost::system::error_code yoksay;
  dinleyici.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), yoksay);
}

}  // namespace varnik::http::detay
