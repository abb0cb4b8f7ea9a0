// terazi-sim: a scale on 127.0.0.1 for tests and development. See docs/terazi-sim.md.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/terazi/kayit_dosyasi.hpp"
#include "sim/terazi/secenekler.hpp"
#include "sim/terazi/sunucu.hpp"
#include "sim/terazi/terazi.hpp"

namespace {

// Write end of the stop pipe. It is global because a signal handler gets no argument of its own,
// and it must be set before the handlers are installed.
int durYazma = -1;

// Only async-signal-safe calls are allowed here, and write is one. A failed write on a full pipe
// does no harm, as unread bytes are already waiting there.
void durIsareti(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(durYazma, &c, 1);
}

// Connects to the loopback port, sends the ready line and returns the descriptor still open, or
// -1. The caller has to close it.
int ebeveyneBaglan(std::uint16_t port, std::string_view hazirSatiri) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(port);
  adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0 ||
      ::send(fd, hazirSatiri.data(), hazirSatiri.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hazirSatiri.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnik::sim;
  std::vector<std::string_view> argumanlar(argv + 1, argv + argc);
  auto secenek = secenekleriCoz(argumanlar);
  if (!secenek) {
    std::fprintf(stderr, "terazi-sim: %s\n%.*s", secenek.error().c_str(), static_cast<int>(kKullanim.size()),
                 kKullanim.data());
    // 2 means bad arguments; failures while starting up return 1.
    return 2;
  }
  if (secenek->yardim) {
    std::fwrite(kKullanim.data(), 1, kKullanim.size(), stdout);
    return 0;
  }

  // Declared before the server, which gets a pointer to it, so it is destroyed after the server.
  std::optional<KayitDosyasi> kayit;
  if (secenek->kayit) {
    auto k = KayitDosyasi::ac(*secenek->kayit);
    if (!k) {
      std::fprintf(stderr, "terazi-sim: --kayit %s\n", k.error().c_str());
      return 1;
    }
    // emplace is needed because KayitDosyasi can be move-constructed but not assigned.
    kayit.emplace(std::move(*k));
  }
  // Checked now so that an unreadable file stops the start instead of showing up later.
  if (secenek->bilgi && ::access(secenek->bilgi->c_str(), R_OK) != 0) {
    std::fprintf(stderr, "terazi-sim: --bilgi %s: %s\n", secenek->bilgi->c_str(), std::strerror(errno));
    return 1;
  }

  int boru[2];
  // Non-blocking, so the signal handler can never hang on a full pipe.
  if (::pipe2(boru, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("terazi-sim: pipe");
    return 1;
  }
  durYazma = boru[1];
  struct sigaction sa {};
  sa.sa_handler = durIsareti;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // Writing to a closed pipe or socket then returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  Terazi terazi(secenek->hata, secenek->bilgi);
  auto sunucu = Sunucu::ac(*secenek, terazi, kayit ? &*kayit : nullptr);
  if (!sunucu) {
    std::fprintf(stderr, "terazi-sim: %s\n", sunucu.error().c_str());
    return 1;
  }
  // Built only after Sunucu::ac has succeeded, with the port the server itself reports.
  const std::string hazir = "terazi-sim dinliyor 127.0.0.1:" + std::to_string((*sunucu)->port()) + "\n";
  std::fwrite(hazir.data(), 1, hazir.size(), stdout);
  // stdout is fully buffered when it is a pipe, so a waiting reader would not see the line without
  // this flush.
  std::fflush(stdout);

  int ebeveyn = -1;
  if (secenek->ebeveynPort) {
    ebeveyn = ebeveyneBaglan(*secenek->ebeveynPort, hazir);
    if (ebeveyn < 0) {
      std::fprintf(stderr, "terazi-sim: --ebeveyn-port %u: %s\n", unsigned{*secenek->ebeveynPort},
                   std::strerror(errno));
      return 1;
    }
  }

  (*sunucu)->calistir(boru[0], ebeveyn);
  if (ebeveyn >= 0) ::close(ebeveyn);
  return 0;
}
