/*
 * Runs one TCP connection on a non-blocking Winsock socket, with select supplying the waits. ac
 * starts Winsock before its first socket call, then connects; gonder and oku work on the handle it
 * stored, trying the call first and waiting in hazirBekle only after WSAEWOULDBLOCK. Error codes
 * come from WSAGetLastError, which has to be read before another Winsock call can replace it. The
 * handle is kept as an intptr_t, moved between objects and closed by the destructor.
 */
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "sim/sdlsync/ortam.hpp"
#include "sim/sdlsync/soket.hpp"

namespace varnik::sim {
namespace {

using Saat = std::chrono::steady_clock;
// Below one second, so a slice fits in the microsecond field of timeval with the seconds left at
// 0.
constexpr std::chrono::milliseconds kDilim{50};

// Winsock is started on the first connection (never from DllMain) and stays up for the
// life of the process, like the library itself.
SistemKodu winsockBaslat() {
  static std::once_flag bir;
  static int sonuc = 0;
  // Later callers, and those that arrive while the start is running, get the stored result. A
  // failed start is therefore not tried again. WSAStartup returns its error directly, not through
  // WSAGetLastError.
  std::call_once(bir, [] {
    WSADATA veri;
    sonuc = WSAStartup(MAKEWORD(2, 2), &veri);
  });
  return sonuc;
}

// Undoes the cast made in ac. INVALID_SOCKET has all bits set, so as an intptr_t it equals kYok.
SOCKET soketi(std::intptr_t s) { return static_cast<SOCKET>(s); }

// 0 once the socket is ready (for writing when `yazma`, else for reading), otherwise the
// reason it never became so. select, not WSAPoll: only select reports a refused connect
// on every Windows version.
SistemKodu hazirBekle(SOCKET s, bool yazma, const Iptal& iptal, Saat::time_point son) {
  while (true) {
    // Cancelling is tested before the deadline, so it wins when both hold.
    if (iptal.istendiMi()) return sistemKodu(SistemHatasi::Iptal);
    auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now());
    if (kalan.count() <= 0) return sistemKodu(SistemHatasi::ZamanAsimi);
    auto dilim = std::min(kalan, kDilim);
    // select overwrites its sets with the result, so they are filled again on every pass.
    fd_set hazir, hatali;
    FD_ZERO(&hazir);
    FD_ZERO(&hatali);
    FD_SET(s, &hazir);
    FD_SET(s, &hatali);
    // A full slice of 50 ms becomes 50000 microseconds.
    timeval tv{0, static_cast<long>(dilim.count() * 1000)};
    // Winsock ignores the first argument. A failed connect shows up in the exception set, not the
    // write set; without hatali it would look like a timeout.
    int r = ::select(0, yazma ? nullptr : &hazir, yazma ? &hazir : nullptr, &hatali, &tv);
    if (r == SOCKET_ERROR) return WSAGetLastError();
    // This covers the exception set too, so the caller still has to ask the socket how things
    // went.
    if (r > 0) return 0;
  }
}

}  // namespace

std::expected<TcpBaglantisi, SistemKodu> TcpBaglantisi::ac(std::uint32_t ipv4, std::uint16_t port,
                                                           const Iptal& iptal, std::chrono::milliseconds sure) {
  // Taken before Winsock starts, so the time spent starting it counts against the limit.
  const auto son = Saat::now() + sure;
  if (SistemKodu k = winsockBaslat(); k != 0) return std::unexpected(k);
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return std::unexpected(WSAGetLastError());
  // b owns the socket from here, and each early return closes it after the error code has been
  // read.
  TcpBaglantisi b(static_cast<std::intptr_t>(s));
  u_long bloklamaz = 1;
  if (::ioctlsocket(s, FIONBIO, &bloklamaz) != 0) return std::unexpected(WSAGetLastError());
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(port);
  adres.sin_addr.s_addr = htonl(ipv4);
  if (::connect(s, reinterpret_cast<sockaddr*>(&adres), sizeof adres) == 0) return b;
  // A non-blocking connect that is under way reports WSAEWOULDBLOCK here, where POSIX uses
  // EINPROGRESS.
  if (int k = WSAGetLastError(); k != WSAEWOULDBLOCK) return std::unexpected(k);
  if (SistemKodu k = hazirBekle(s, true, iptal, son); k != 0) return std::unexpected(k);
  int hata = 0;
  int boy = sizeof hata;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&hata), &boy) != 0) {
    return std::unexpected(WSAGetLastError());
  }
  // SO_ERROR holds the outcome of the connect; 0 means it is established.
  if (hata != 0) return std::unexpected(hata);
  return b;
}

std::expected<void, SistemKodu> TcpBaglantisi::gonder(std::string_view veri, const Iptal& iptal,
                                                      std::chrono::milliseconds sure) {
  const auto son = Saat::now() + sure;
  const SOCKET s = soketi(soket_);
  while (!veri.empty()) {
    if (iptal.istendiMi()) return std::unexpected(sistemKodu(SistemHatasi::Iptal));
    // Winsock takes the length as an int, so each call is capped at 1 MiB; a 2.5 MiB text needs at
    // least three calls.
    const int parca = static_cast<int>(std::min<std::size_t>(veri.size(), 1 << 20));
    int n = ::send(s, veri.data(), parca, 0);
    if (n > 0) {
      veri.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (int k = WSAGetLastError(); k != WSAEWOULDBLOCK) return std::unexpected(k);
    if (SistemKodu k = hazirBekle(s, true, iptal, son); k != 0) return std::unexpected(k);
  }
  return {};
}

std::expected<std::string, SistemKodu> TcpBaglantisi::oku(std::size_t n, const Iptal& iptal,
                                                         std::chrono::milliseconds sure) {
  const auto son = Saat::now() + sure;
  const SOCKET s = soketi(soket_);
  std::string veri(n, '\0');
  std::size_t alinan = 0;
  while (alinan < n) {
    if (iptal.istendiMi()) return std::unexpected(sistemKodu(SistemHatasi::Iptal));
    // Capped like a send. Asking for no more than is missing leaves the bytes after the n-th in
    // the socket for the next oku.
    const int parca = static_cast<int>(std::min<std::size_t>(n - alinan, 1 << 20));
    int r = ::recv(s, veri.data() + alinan, parca, 0);
    if (r > 0) {
      alinan += static_cast<std::size_t>(r);
      continue;
    }
    if (r == 0) return std::unexpected(sistemKodu(SistemHatasi::BaglantiKoptu));
    if (int k = WSAGetLastError(); k != WSAEWOULDBLOCK) return std::unexpected(k);
    if (SistemKodu k = hazirBekle(s, false, iptal, son); k != 0) return std::unexpected(k);
  }
  return veri;
}

TcpBaglantisi& TcpBaglantisi::operator=(TcpBaglantisi&& o) noexcept {
  if (this != &o) {
    // Closes the old socket first; the self-assignment test above keeps this from closing the one
    // being kept.
    kapat();
    soket_ = o.soket_;
    o.soket_ = kYok;
  }
  return *this;
}

TcpBaglantisi::~TcpBaglantisi() { kapat(); }

void TcpBaglantisi::kapat() noexcept {
  if (soket_ != kYok) ::closesocket(soketi(soket_));
  // Marks the object empty, so a second call cannot close a handle value the system has reused.
  soket_ = kYok;
}

}  // namespace varnik::sim
