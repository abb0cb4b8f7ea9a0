#include "internal/http/soket.hpp"

#include <winsock2.h>

namespace varnik::http::detay {

void dinlemeSecenekleri(boost::asio::ip::tcp::acceptor& dinleyici) {
  // SO_REUSEADDR would let a second program bind the same port here and take over its
  // connections; the exclusive option keeps the port ours while we listen on it.
  BOOL acik = TRUE;
  ::setsockopt(dinleyici.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&acik),
               sizeof acik);
}

}  // namespace varnik::http::detay
