#include "internal/http/soket.hpp"

#include <cerrno>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici) {
  // A restarted server binds at once even while connections of the previous one linger
  // in TIME_WAIT; a port that is really in use still refuses the bind.
  boost::system::error_code yoksay;
  dinleyici.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), yoksay);
}

bool geciciKabulHatasi(const boost::system::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  switch (ec.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case ECONNRESET:
    case EINTR:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EPERM:  // a firewall rule refused this one connection
    // Linux hands a new connection's pending network error to accept; its manual asks
    // that these be treated like EAGAIN.
    case EPROTO:
    case ENOPROTOOPT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
#ifdef ENONET
    case ENONET:
#endif
      return true;
    default:
      return false;
  }
}

}  // namespace varnik::http::detay
