/*
 * Runs a child process with its own environment and output files, then follows it to its end by
 * polling. The constructor spawns it, and bekle collects the exit status and caches it in cikis_,
 * which calisiyor and the destructor rely on. Two free helpers read a whole file and pick a
 * loopback port.
 */
#include "tests/uctan/surec.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace varnik::test {

Surec::Surec(std::vector<std::string> argv, Ortam ortam, std::string ciktiDosyasi,
             std::string hataDosyasi) {
  std::map<std::string, std::string> tum;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s(*e);
    // Splits at the first '=', so "A=b=c" gives name "A" and value "b=c".
    const auto esit = s.find('=');
    if (esit != std::string::npos) tum[s.substr(0, esit)] = s.substr(esit + 1);
  }
  for (auto& [k, v] : ortam) {
    // An empty string still sets the variable to empty; only a missing value removes it.
    if (v) tum[k] = *v; else tum.erase(k);
  }
  std::vector<std::string> ortamMetni;
  for (auto& [k, v] : tum) ortamMetni.push_back(k + "=" + v);
  // These hold pointers into ortamMetni and argv, so neither may change before the spawn.
  std::vector<char*> envp, args;
  for (auto& s : ortamMetni) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto& s : argv) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t islemler;
  posix_spawn_file_actions_init(&islemler);
  posix_spawn_file_actions_addopen(&islemler, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&islemler, 1, ciktiDosyasi.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&islemler, 2, hataDosyasi.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The child starts with no blocked signals, whatever this test process blocks.
  posix_spawnattr_t ozellik;
  posix_spawnattr_init(&ozellik);
  sigset_t bos;
  sigemptyset(&bos);
  posix_spawnattr_setsigmask(&ozellik, &bos);
  posix_spawnattr_setflags(&ozellik, POSIX_SPAWN_SETSIGMASK);
  const int r = posix_spawn(&pid_, args[0], &islemler, &ozellik, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&islemler);
  posix_spawnattr_destroy(&ozellik);
  if (r != 0) throw std::runtime_error("posix_spawn " + argv[0] + " failed");
}

Surec::~Surec() {
  // calisiyor also reaps a child that has ended, so SIGKILL goes only to one not yet collected.
  if (calisiyor()) {
    ::kill(pid_, SIGKILL);
    bekle(std::chrono::seconds(10));
  }
}

void Surec::sinyal(int s) const { ::kill(pid_, s); }

std::optional<int> Surec::bekle(std::chrono::milliseconds sure) {
  // A child can be reaped only once, so later calls must answer from the cache.
  if (cikis_) return cikis_;
  const auto son = std::chrono::steady_clock::now() + sure;
  for (;;) {
    int durum = 0;
    const pid_t p = ::waitpid(pid_, &durum, WNOHANG);
    if (p == pid_) {
      // Death by signal is reported shell-style: SIGKILL (9) gives 137.
      cikis_ = WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum);
      return cikis_;
    }
    // Checked after waitpid, so a zero `sure` still polls once.
    if (std::chrono::steady_clock::now() >= son) return std::nullopt;
    struct timespec t{0, 10'000'000};
    nanosleep(&t, nullptr);
  }
}

bool Surec::calisiyor() { return !bekle(std::chrono::milliseconds(0)).has_value(); }

std::string dosyaOku(const std::string& yol) {
  std::ifstream f(yol, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int bosPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port stays 0, which lets the system choose a free one; getsockname then reads it back.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace varnik::test
