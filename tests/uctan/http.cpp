#include "tests/uctan/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace varnik::test {
namespace {

int baglan(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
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

}  // namespace

bool baglanilabilir(int port) {
  const int s = baglan(port);
  if (s < 0) return false;
  ::close(s);
  return true;
}

std::optional<Yanit> istek(int port, const std::string& yontem, const std::string& hedef, const std::string& govde) {
  const int s = baglan(port);
  if (s < 0) return std::nullopt;
  std::string mesaj = yontem + " " + hedef + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!govde.empty() || yontem == "POST" || yontem == "DELETE") {
    mesaj += "Content-Type: application/json\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n";
  }
  mesaj += "\r\n" + govde;
  for (std::size_t g = 0; g < mesaj.size();) {
    const ssize_t n = ::send(s, mesaj.data() + g, mesaj.size() - g, MSG_NOSIGNAL);
    if (n <= 0) break;
    g += static_cast<std::size_t>(n);
  }
  std::string gelen;
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
    if (n <= 0) break;
    gelen.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(s);

  const auto basSonu = gelen.find("\r\n\r\n");
  if (basSonu == std::string::npos || gelen.size() < 12) return std::nullopt;
  Yanit y;
  y.durum = std::stoi(gelen.substr(9, 3));
  std::size_t i = gelen.find("\r\n") + 2;
  while (i < basSonu) {
    const auto son = gelen.find("\r\n", i);
    const std::string satir = gelen.substr(i, son - i);
    const auto ik = satir.find(':');
    if (ik != std::string::npos) {
      std::string ad = satir.substr(0, ik);
      std::transform(ad.begin(), ad.end(), ad.begin(), [](unsigned char c) { return std::tolower(c); });
      y.basliklar[ad] = satir.substr(satir.find_first_not_of(' ', ik + 1));
    }
    i = son + 2;
  }
  y.govde = gelen.substr(basSonu + 4);
  // A HEAD answer announces the length of a body it does not send.
  if (auto it = y.basliklar.find("content-length"); it != y.basliklar.end() && yontem != "HEAD") {
    if (y.govde.size() < std::stoul(it->second)) return std::nullopt;
  }
  return y;
}

}  // namespace varnik::test
