#include "internal/http/soket.hpp"

#include <winsock2.h>
#include <windows.h>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor&) {
  // No address-reuse option, as a standard Windows server sets none. SO_REUSEADDR would
  // let another program bind the same port and take connections from us. SO_EXCLUSIVEADDRUSE
  // keeps the address from being bound again while connections accepted on it are still
  // active, so a service stopped and started again right after serving (a restart, an
  // upgrade) could fail to listen. Without either, a second bind to a port in use fails
  // unless it asks for reuse, and even that is refused to any other account than ours.
}

bool geciciKabulHatasi(const boost::system::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  switch (ec.value()) {
    case WSAEMFILE:
    case WSAENOBUFS:
    case WSAECONNABORTED:
    case WSAECONNRESET:
    case WSAEINTR:
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NETNAME_DELETED:  // the client went away while AcceptEx completed
      return true;
    default:
      return false;
  }
}

}  // namespace varnik::http::detay
