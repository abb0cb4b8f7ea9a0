/*
 * Runs one TCP connection on a non-blocking socket, with poll supplying the waits. ac connects;
 * gonder and oku then try the system call first and turn to hazirBekle only when the kernel has no
 * room or no data. All three fix a deadline on entry and share it across their waits. The object
 * owns a single descriptor, which a move hands over and the destructor closes.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sim/sdlsync/ortam.hpp"
#include "sim/sdlsync/soket.hpp"

namespace varnik::sim {
namespace {

using Saat = std::chrono::steady_clock;
// The longest single poll, so a cancel request is noticed about 50 ms later at worst.
constexpr std::chrono::milliseconds kDilim{50};

// 0 once the socket is ready for `olay`, otherwise the reason it never became so.
SistemKodu hazirBekle(int fd, short olay, const Iptal& iptal, Saat::time_point son) {
  while (true) {
    if (iptal.istendiMi()) return sistemKodu(SistemHatasi::Iptal);
    // The cast drops fractions, so 0.9 ms left counts as 0 and is a timeout. With 120 ms left and
    // a silent socket, the polls last 50, 50 and about 20 ms.
    auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now());
    if (kalan.count() <= 0) return sistemKodu(SistemHatasi::ZamanAsimi);
    pollfd p{fd, olay, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min(kalan, kDilim).count()));
    if (r < 0 && errno != EINTR) return errno;
    // poll also reports POLLERR and POLLHUP this way, so 0 means only that waiting is over; the
    // caller's next call on the socket brings out the error.
    if (r > 0) return 0;
  }
}

}  // namespace

std::expected<TcpBaglantisi, SistemKodu> TcpBaglantisi::ac(std::uint32_t ipv4, std::uint16_t port,
                                                           const Iptal& iptal, std::chrono::milliseconds sure) {
  const auto son = Saat::now() + sure;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(errno);
  // From here b owns fd and every early return closes it. The errno in those returns is read
  // before b's destructor runs, so close cannot overwrite it.
  TcpBaglantisi b(fd);
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(port);
  adres.sin_addr.s_addr = htonl(ipv4);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adres), sizeof adres) == 0) return b;
  if (errno != EINPROGRESS) return std::unexpected(errno);
  if (SistemKodu k = hazirBekle(fd, POLLOUT, iptal, son); k != 0) return std::unexpected(k);
  int hata = 0;
  socklen_t boy = sizeof hata;
  // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded or, for
  // example, was refused.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &hata, &boy) != 0) return std::unexpected(errno);
  if (hata != 0) return std::unexpected(hata);
  return b;
}

std::expected<void, SistemKodu> TcpBaglantisi::gonder(std::string_view veri, const Iptal& iptal,
                                                      std::chrono::milliseconds sure) {
  const auto son = Saat::now() + sure;
  const int fd = static_cast<int>(soket_);
  while (!veri.empty()) {
    if (iptal.istendiMi()) return std::unexpected(sistemKodu(SistemHatasi::Iptal));
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE instead of
    // returning EPIPE.
    ssize_t n = ::send(fd, veri.data(), veri.size(), MSG_NOSIGNAL);
    if (n > 0) {
      veri.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(errno);
    if (SistemKodu k = hazirBekle(fd, POLLOUT, iptal, son); k != 0) return std::unexpected(k);
  }
  return {};
}

std::expected<std::string, SistemKodu> TcpBaglantisi::oku(std::size_t n, const Iptal& iptal,
                                                         std::chrono::milliseconds sure) {
  const auto son = Saat::now() + sure;
  const int fd = static_cast<int>(soket_);
  std::string veri(n, '\0');
  std::size_t alinan = 0;
  while (alinan < n) {
    if (iptal.istendiMi()) return std::unexpected(sistemKodu(SistemHatasi::Iptal));
    ssize_t r = ::recv(fd, veri.data() + alinan, n - alinan, 0);
    if (r > 0) {
      alinan += static_cast<std::size_t>(r);
      continue;
    }
    // recv gives 0 only for an orderly close here, because the requested length is above zero
    // inside the loop.
    if (r == 0) return std::unexpected(sistemKodu(SistemHatasi::BaglantiKoptu));
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(errno);
    if (SistemKodu k = hazirBekle(fd, POLLIN, iptal, son); k != 0) return std::unexpected(k);
  }
  return veri;
}

TcpBaglantisi& TcpBaglantisi::operator=(TcpBaglantisi&& o) noexcept {
  if (this != &o) {
    // The socket held so far must be closed before its number is overwritten, or it would leak.
    kapat();
    soket_ = o.soket_;
    o.soket_ = kYok;
  }
  return *this;
}

TcpBaglantisi::~TcpBaglantisi() { kapat(); }

void TcpBaglantisi::kapat() noexcept {
  if (soket_ != kYok) ::close(static_cast<int>(soket_));
  soket_ = kYok;
}

}  // namespace varnik::sim
