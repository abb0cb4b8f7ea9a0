#pragma once
// One outgoing TCP connection to a scale. Every wait is cut into short slices, so that
// Disconnect or Stop (through Iptal) ends it promptly and no other thread ever has to
// touch the socket.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "sim/sdlsync/iptal.hpp"

namespace varnik::sim {

// A platform error number (errno, or a Winsock/Windows code).
using SistemKodu = std::int32_t;

class TcpBaglantisi {
 public:
  // ipv4 in host byte order. Fails with the system's reason, with the Iptal code when
  // cancelled, or with the timeout code once `sure` has passed.
  static std::expected<TcpBaglantisi, SistemKodu> ac(std::uint32_t ipv4, std::uint16_t port,
                                                     const Iptal& iptal, std::chrono::milliseconds sure);

  // All of `veri`, or the reason it could not be sent in `sure`.
  std::expected<void, SistemKodu> gonder(std::string_view veri, const Iptal& iptal,
                                         std::chrono::milliseconds sure);
  // Exactly `n` bytes; the peer closing first is the connection-reset code.
  std::expected<std::string, SistemKodu> oku(std::size_t n, const Iptal& iptal, std::chrono::milliseconds sure);

  TcpBaglantisi(TcpBaglantisi&& o) noexcept : soket_(o.soket_) { o.soket_ = kYok; }
  TcpBaglantisi& operator=(TcpBaglantisi&& o) noexcept;
  TcpBaglantisi(const TcpBaglantisi&) = delete;
  TcpBaglantisi& operator=(const TcpBaglantisi&) = delete;
  ~TcpBaglantisi();

 private:
  static constexpr std::intptr_t kYok = -1;
  explicit TcpBaglantisi(std::intptr_t soket) : soket_(soket) {}
  void kapat() noexcept;
  std::intptr_t soket_;
};

}  // namespace varnik::sim
