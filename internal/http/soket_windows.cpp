#include "internal/http/soket.hpp"

#include <winsock2.h>
#include <windows.h>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici) {
  // SO_REUSEADDR would let a second program bind the same port here and take over its
  // connections; the exclusive option keeps the port ours while we listen on it.
  BOOL acik = TRUE;
  ::setsockopt(dinleyici.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&acik),
               sizeof acik);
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
