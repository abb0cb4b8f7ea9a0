/*
 * Speaks just enough HTTP/1.1 over blocking loopback sockets for tests to send requests and take
 * answers apart. One parser serves both ways of use: the one-shot call reads until the peer closes
 * and parses once, while the connection class parses its buffer again after each read until an
 * answer is whole. That buffer outlives a call, so bytes behind one answer are kept for the next.
 */
#include "tests/uctan/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace varnik::test {
namespace {

int baglan(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// send may take only part of the bytes, so the loop goes on from offset g. MSG_NOSIGNAL turns a
// closed peer into a failed call instead of a SIGPIPE that would end the test process.
bool hepsiniGonder(int s, std::string_view bayt) {
  for (std::size_t g = 0; g < bayt.size();) {
    const ssize_t n = ::send(s, bayt.data() + g, bayt.size() - g, MSG_NOSIGNAL);
    if (n <= 0) return false;
    g += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool baglanilabilir(int port) {
  const int s = baglan(port);
  if (s < 0) return false;
  ::close(s);
  return true;
}

std::string istekMetni(const std::string& yontem, const std::string& hedef, const std::string& govde,
                       const std::string& ekBasliklar) {
  std::string mesaj = yontem + " " + hedef + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ekBasliklar;
  // A POST or DELETE without a body still announces Content-Length: 0; a GET without one gets
  // neither header.
  if (!govde.empty() || yontem == "POST" || yontem == "DELETE") {
    mesaj += "Content-Type: application/json\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n";
  }
  return mesaj + "\r\n" + govde;
}

std::optional<Yanit> yanitCoz(std::string& akis, bool bas) {
  const auto basSonu = akis.find("\r\n\r\n");
  if (basSonu == std::string::npos || akis.size() < 12 || akis.compare(0, 5, "HTTP/") != 0) return std::nullopt;
  Yanit y;
  try {
    // In "HTTP/1.1 200 OK" the status is the three characters from offset 9, hence the minimum of
    // 12 bytes above.
    y.durum = std::stoi(akis.substr(9, 3));
  } catch (...) {
    return std::nullopt;
  }
  std::size_t i = akis.find("\r\n") + 2;
  while (i < basSonu) {
    const auto son = akis.find("\r\n", i);
    const std::string satir = akis.substr(i, son - i);
    const auto ik = satir.find(':');
    if (ik != std::string::npos) {
      std::string ad = satir.substr(0, ik);
      std::transform(ad.begin(), ad.end(), ad.begin(), [](unsigned char c) { return std::tolower(c); });
      const auto degerBasi = satir.find_first_not_of(' ', ik + 1);
      // Leading spaces are dropped, and a repeated header keeps its last value.
      y.basliklar[ad] = degerBasi == std::string::npos ? "" : satir.substr(degerBasi);
    }
    i = son + 2;
  }
  std::size_t uzunluk = 0;
  if (auto it = y.basliklar.find("content-length"); it != y.basliklar.end() && !bas) {
    try {
      uzunluk = std::stoul(it->second);
    } catch (...) {
      return std::nullopt;
    }
  }
  // With Content-Length: 5 and only 3 bytes after the blank line, the caller gets nothing and must
  // read more; akis is cut only once the answer is whole.
  if (akis.size() - (basSonu + 4) < uzunluk) return std::nullopt;
  y.govde = akis.substr(basSonu + 4, uzunluk);
  akis.erase(0, basSonu + 4 + uzunluk);
  return y;
}

std::optional<Yanit> istek(int port, const std::string& yontem, const std::string& hedef, const std::string& govde,
                           const std::string& ekBasliklar) {
  const int s = baglan(port);
  if (s < 0) return std::nullopt;
  hepsiniGonder(s, istekMetni(yontem, hedef, govde, "Connection: close\r\n" + ekBasliklar));
  std::string gelen;
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
    if (n <= 0) break;
    gelen.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(s);
  auto y = yanitCoz(gelen, yontem == "HEAD");
  // Without a length the body is whatever came before the close.
  if (y && !y->basliklar.contains("content-length")) y->govde += gelen;
  return y;
}

HamBaglanti::HamBaglanti(int port) : fd_(baglan(port)) {}

HamBaglanti::~HamBaglanti() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
HamBaglanti::HamBaglanti(HamBaglanti&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), artan_(std::move(o.artan_)), kapandi_(o.kapandi_) {}

bool HamBaglanti::gonder(std::string_view bayt) { return fd_ >= 0 && hepsiniGonder(fd_, bayt); }

void HamBaglanti::yazmayiKapat() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool HamBaglanti::birKezOku(std::chrono::milliseconds sure) {
  if (fd_ < 0 || kapandi_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A negative timeout would make poll wait forever, so it is raised to 0. A timeout returns false
  // with kapandi_ unchanged, which tells it from a close.
  if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(sure.count(), 0))) <= 0) return false;
  char tampon[65536];
  const ssize_t n = ::recv(fd_, tampon, sizeof tampon, 0);
  if (n <= 0) {
    kapandi_ = true;
    return false;
  }
  artan_.append(tampon, static_cast<std::size_t>(n));
  return true;
}

HamBaglanti::Okunan HamBaglanti::oku(std::chrono::milliseconds sure) {
  const auto son = std::chrono::steady_clock::now() + sure;
  while (!kapandi_ && fd_ >= 0) {
    const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now());
    if (kalan.count() <= 0) break;
    birKezOku(kalan);
  }
  // Emptying artan_ means the next call returns only newer bytes.
  return Okunan{std::exchange(artan_, {}), kapandi_};
}

std::optional<Yanit> HamBaglanti::yanitAl(std::chrono::milliseconds sure, bool bas) {
  const auto son = std::chrono::steady_clock::now() + sure;
  for (;;) {
    // Parsing comes before the checks below, so an answer already buffered is returned even after
    // the peer closed or with no time left.
    if (auto y = yanitCoz(artan_, bas)) return y;
    const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now());
    if (kapandi_ || fd_ < 0 || kalan.count() <= 0) return std::nullopt;
    birKezOku(kalan);
  }
}

}  // namespace varnik::test
