/*
 * Gives the tests their platform help through POSIX and Linux calls: finding the running program's
 * folder, running a child with its output caught in a file, mapping a page with a forbidden one
 * behind it, and switching TMPDIR for a while. The last two undo their work in the destructor.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/sdl/test_destek.hpp"

extern char** environ;

namespace varnik::sdl::test {

std::filesystem::path calisanKlasor() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

int calistir(const std::filesystem::path& exe, const std::vector<std::string>& argumanlar,
             const std::filesystem::path& klasor, const std::filesystem::path& cikti) {
  posix_spawn_file_actions_t eylem;
  posix_spawn_file_actions_init(&eylem);
  // File actions run in the order added: a relative cikti is therefore opened inside klasor, and
  // descriptor 2 is copied from 1 only once 1 is the file.
  posix_spawn_file_actions_addchdir_np(&eylem, klasor.c_str());
  posix_spawn_file_actions_addopen(&eylem, 1, cikti.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&eylem, 1, 2);

  std::vector<std::string> arg{exe.string()};
  arg.insert(arg.end(), argumanlar.begin(), argumanlar.end());
  // These pointers lead into the strings of arg, which must not grow or go away before the spawn.
  std::vector<char*> argv;
  for (auto& a : arg) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid;
  const int r = posix_spawn(&pid, exe.c_str(), &eylem, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&eylem);
  if (r != 0) return -1;
  int durum = 0;
  while (waitpid(pid, &durum, 0) < 0) {
  }
  // A child ended by a signal has no exit status and gives -1.
  return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
}

KorumaliSayfa::KorumaliSayfa() : boyut_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
  void* p = mmap(nullptr, 2 * boyut_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  bas_ = static_cast<char*>(p);
  // An access even one byte past the first page now faults at once.
  if (mprotect(bas_ + boyut_, boyut_, PROT_NONE) != 0) std::abort();
}

KorumaliSayfa::~KorumaliSayfa() { munmap(bas_, 2 * boyut_); }

GeciciKlasorAyari::GeciciKlasorAyari(const std::string& utf8Yol) {
  const char* eski = std::getenv("TMPDIR");
  // nullopt records that the variable was unset, which differs from set but empty when it is put
  // back.
  eski_.emplace_back("TMPDIR", eski ? std::optional<std::string>(eski) : std::nullopt);
  ::setenv("TMPDIR", utf8Yol.c_str(), 1);
}

GeciciKlasorAyari::~GeciciKlasorAyari() {
  for (const auto& [ad, deger] : eski_) {
    if (deger) ::setenv(ad.c_str(), deger->c_str(), 1);
    else ::unsetenv(ad.c_str());
  }
}

}  // namespace varnik::sdl::test
