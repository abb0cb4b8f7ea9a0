#pragma once
// Child processes for the process-level tests: the real program, terazi-sim, Wine.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnik::test {

using Ortam = std::map<std::string, std::optional<std::string>>;

class Surec {
 public:
  // Starts argv[0] with the parent's environment plus `ortam` (no value removes the
  // variable); standard output and standard error go to the named files.
  Surec(std::vector<std::string> argv, Ortam ortam, std::string ciktiDosyasi,
        std::string hataDosyasi);
  Surec(const Surec&) = delete;
  Surec& operator=(const Surec&) = delete;
  ~Surec();  // kills a child that is still running

  pid_t pid() const { return pid_; }
  void sinyal(int s) const;
  // The exit status once the child has ended within `sure`; nothing otherwise.
  std::optional<int> bekle(std::chrono::milliseconds sure);
  bool calisiyor();

 private:
  pid_t pid_ = -1;
  std::optional<int> cikis_;
};

std::string dosyaOku(const std::string& yol);

// Polls until `kosul` holds or `sure` has passed; returns the last kosul().
template <class F>
bool bekleKadar(F kosul, std::chrono::milliseconds sure) {
  const auto son = std::chrono::steady_clock::now() + sure;
  while (!kosul()) {
    if (std::chrono::steady_clock::now() >= son) return kosul();
    struct timespec t{0, 10'000'000};
    nanosleep(&t, nullptr);
  }
  return true;
}

// A loopback port that was free a moment ago.
int bosPort();

}  // namespace varnik::test
