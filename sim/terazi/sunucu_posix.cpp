#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "sim/ortak/protokol.hpp"
#include "sim/terazi/sunucu.hpp"

namespace varnik::sim {
namespace {

using Saat = std::chrono::steady_clock;
// The longest single wait, and so roughly how late a waiting thread notices dur_.
constexpr std::chrono::milliseconds kDilim{100};
// A client that sends nothing for this long is dropped.
constexpr std::chrono::seconds kBeklemeSiniri{60};
constexpr std::int32_t kVeriCokUzun = 5;
constexpr std::int32_t kBozukVeri = 4;

// Owns a descriptor and closes it on every way out of the scope; copying is deleted because two
// owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `olay` in short slices, so that a stop is noticed; false on stop, error or
// when `son` has passed.
bool hazirBekle(int fd, short olay, const std::atomic<bool>& dur, Saat::time_point son) {
  while (!dur.load()) {
    auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now());
    if (kalan.count() <= 0) return false;
    pollfd p{fd, olay, 0};
    // With 60 s left this waits 100 ms, with 30 ms left just 30, so the deadline is not overshot
    // by a whole slice.
    int r = ::poll(&p, 1, static_cast<int>(std::min(kalan, kDilim).count()));
    if (r < 0 && errno != EINTR) return false;
    // A hang-up or socket error also counts as ready; the recv or send that follows then reports
    // it.
    if (r > 0) return true;
  }
  return false;
}

// Fills `hedef` with exactly n bytes or returns false. One deadline covers the whole block, so
// bytes that trickle in do not extend it. With n = 0 it succeeds without touching the socket.
bool oku(int fd, std::string& hedef, std::size_t n, const std::atomic<bool>& dur) {
  hedef.assign(n, '\0');
  std::size_t alinan = 0;
  const auto son = Saat::now() + kBeklemeSiniri;
  while (alinan < n) {
    if (!hazirBekle(fd, POLLIN, dur, son)) return false;
    ssize_t r = ::recv(fd, hedef.data() + alinan, n - alinan, 0);
    if (r == 0) return false;
    if (r < 0) {
      // Readiness can be gone by the time of the call; the loop then polls again under the same
      // deadline.
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    alinan += static_cast<std::size_t>(r);
  }
  return true;
}

// A send may take just part of the data, so the sent prefix is cut off and the rest tried again.
// Failure is not reported: the callers have nothing left to do but close.
void yaz(int fd, std::string_view veri, const std::atomic<bool>& dur) {
  const auto son = Saat::now() + kBeklemeSiniri;
  while (!veri.empty()) {
    if (!hazirBekle(fd, POLLOUT, dur, son)) return;
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
    // whose default action ends the process.
    ssize_t n = ::send(fd, veri.data(), veri.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    veri.remove_prefix(static_cast<std::size_t>(n));
  }
}

void yanitla(int fd, const TeraziYaniti& y, const std::atomic<bool>& dur) {
  std::string s = protokol::yanitBasligiYaz(
      {y.gorevHatasi, y.sistemHatasi, static_cast<std::uint32_t>(y.govde.size())});
  s += y.govde;
  yaz(fd, s, dur);
}

// A silent scale keeps the line open, reading and discarding, until the client gives up.
void sessizBekle(int fd, const std::atomic<bool>& dur) {
  char cop[4096];
  // time_point::max() means no deadline here: the wait ends when the client closes, on an error or
  // on a stop.
  while (hazirBekle(fd, POLLIN, dur, Saat::time_point::max())) {
    ssize_t r = ::recv(fd, cop, sizeof cop, 0);
    if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return;
  }
}

}  // namespace

std::expected<std::unique_ptr<Sunucu>, std::string> Sunucu::ac(const Secenekler& s, Terazi& terazi,
                                                               KayitDosyasi* kayit) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  int evet = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &evet, sizeof evet);
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(s.port);
  adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t boy = sizeof adres;
  // getsockname writes the bound address back into `adres`, so a request for port 0 ends with the
  // port the system picked.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&adres), &boy) != 0) {
    // The text is built before close, which may change errno.
    std::string hata = "127.0.0.1:" + std::to_string(s.port) + ": " + std::strerror(errno);
    ::close(fd);
    return std::unexpected(hata);
  }
  // The constructor is private, out of reach of make_unique. From here on the object owns the
  // listening descriptor.
  return std::unique_ptr<Sunucu>(new Sunucu(s, terazi, kayit, fd, ntohs(adres.sin_port)));
}

// Options and scale are kept by reference, and the log by pointer, so all of them must outlive the
// server.
Sunucu::Sunucu(const Secenekler& s, Terazi& terazi, KayitDosyasi* kayit, int dinleyici, std::uint16_t port)
    : secenekler_(s), terazi_(terazi), kayit_(kayit), dinleyici_(dinleyici), port_(port) {}

Sunucu::~Sunucu() {
  dur_.store(true);
  for (Baglanti& b : baglantilar_) b.is.join();
  ::close(dinleyici_);
}

void Sunucu::calistir(int durFd, int ebeveynFd) {
  while (true) {
    pollfd p[3] = {{dinleyici_, POLLIN, 0}, {durFd, POLLIN, 0}, {ebeveynFd, POLLIN, 0}};
    // Without a parent connection the third entry is left out of the count.
    int r = ::poll(p, ebeveynFd >= 0 ? 3 : 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents != 0) break;
    if (ebeveynFd >= 0 && p[2].revents != 0) {
      char c;
      // Bytes from the parent are read and dropped, one per round; a result of 0 means it closed
      // the connection, which stops the server.
      ssize_t n = ::recv(ebeveynFd, &c, 1, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    if (p[0].revents & POLLIN) {
      // SOCK_NONBLOCK keeps recv and send from blocking where dur_ would go unseen.
      int fd = ::accept4(dinleyici_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      // Finished threads are joined at each new connection, so the list does not grow with every
      // client ever served.
      bitenleriTopla();
      // Shared by the thread and its list entry, so the flag lives as long as either needs it.
      auto bitti = std::make_shared<std::atomic<bool>>(false);
      baglantilar_.push_back({std::thread([this, fd, bitti] {
                                baglantiyiIsle(fd);
                                bitti->store(true);
                              }),
                              bitti});
    }
  }
  // Must come before the joins: a silent connection waits without a deadline and would otherwise
  // hold its join until the client left.
  dur_.store(true);
  for (Baglanti& b : baglantilar_) b.is.join();
  baglantilar_.clear();
}

void Sunucu::bitenleriTopla() {
  for (auto it = baglantilar_.begin(); it != baglantilar_.end();) {
    if (it->bitti->load()) {
      // Setting the flag is the thread's last step, so this join hardly waits.
      it->is.join();
      it = baglantilar_.erase(it);
    } else {
      ++it;
    }
  }
}

void Sunucu::baglantiyiIsle(int ham) {
  Fd fd(ham);
  if (secenekler_.kapat) return;

  std::string baslikBaytlari;
  if (!oku(fd.get(), baslikBaytlari, protokol::kBaslikBoyu, dur_)) return;
  auto baslik = protokol::istekBasligiOku(baslikBaytlari);
  if (!baslik) {
    yanitla(fd.get(), {kBozukVeri, 0, {}}, dur_);
    return;
  }
  if (baslik->boy > protokol::kEnBuyukGovde) {
    yanitla(fd.get(), {kVeriCokUzun, 0, {}}, dur_);
    return;
  }
  std::string govde;
  if (!oku(fd.get(), govde, baslik->boy, dur_)) return;

  // Recorded before any answer, so whoever reads the answer finds the line in place.
  if (kayit_ != nullptr) kayit_->yaz(Terazi::kayitSatiri(baslik->kod, govde));

  if (secenekler_.sessiz) {
    sessizBekle(fd.get(), dur_);
    return;
  }
  auto bekleme = std::chrono::duration_cast<Saat::duration>(secenekler_.gecikme);
  if (secenekler_.urunGecikme.count() > 0) {
    bekleme += secenekler_.urunGecikme * static_cast<std::int64_t>(Terazi::gonderilenUrunSayisi(baslik->kod, govde));
  }
  if (bekleme.count() > 0) {
    const auto son = Saat::now() + bekleme;
    while (!dur_.load() && Saat::now() < son) {
      std::this_thread::sleep_for(std::min<Saat::duration>(kDilim, son - Saat::now()));
    }
    if (dur_.load()) return;
  }
  yanitla(fd.get(), terazi_.isle(baslik->kod, govde), dur_);
}

}  // namespace varnik::sim
