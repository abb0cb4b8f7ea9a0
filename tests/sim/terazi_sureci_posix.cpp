#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/sim/terazi_sureci.hpp"

extern char** environ;

namespace varnik::sim::test {

std::expected<long, std::string> programBaslat(const std::string& program, const std::vector<std::string>& argumanlar) {
  std::vector<char*> argv;
  std::vector<std::string> kopya = argumanlar;
  std::string ad = program;
  argv.push_back(ad.data());
  for (std::string& a : kopya) argv.push_back(a.data());
  argv.push_back(nullptr);
  // stdout goes nowhere: the ready line arrives over the control connection.
  posix_spawn_file_actions_t eylemler;
  posix_spawn_file_actions_init(&eylemler);
  posix_spawn_file_actions_addopen(&eylemler, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing else of ours may leak into the child: a control connection of another
  // simulator held open there would keep that one from ever seeing its end.
  posix_spawn_file_actions_addclosefrom_np(&eylemler, 3);
  pid_t pid = 0;
  int r = ::posix_spawn(&pid, program.c_str(), &eylemler, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&eylemler);
  if (r != 0) return std::unexpected(program + ": " + std::strerror(r));
  return static_cast<long>(pid);
}

void programiBekle(long surec) {
  if (surec <= 0) return;
  const pid_t pid = static_cast<pid_t>(surec);
  // It ends on its own once the control connection is closed; one that does not is
  // killed rather than left to hang the test.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    ::usleep(50'000);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::optional<std::string> programYoksaNeden(const std::string& program) {
  if (::access(program.c_str(), X_OK) != 0) return program + " yok ya da çalıştırılamıyor (derlenmedi mi?)";
  return std::nullopt;
}

std::string simIcinYol(const std::filesystem::path& yol) { return yol.string(); }

}  // namespace varnik::sim::test
