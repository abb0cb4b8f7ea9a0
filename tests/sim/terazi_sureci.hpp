#pragma once
// A terazi-sim started for one test. It reports its port over a loopback control
// connection and exits when that connection closes, so it never outlives the test, also
// when the test is a Windows program under Wine that cannot signal a native process.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnik::sim::test {

class TeraziSureci {
 public:
  // Starts the simulator with `argumanlar` (besides --port 0 and the control port) and
  // waits until it listens.
  static std::expected<std::unique_ptr<TeraziSureci>, std::string> baslat(std::vector<std::string> argumanlar);
  ~TeraziSureci();

  std::uint16_t port() const { return port_; }

 private:
  struct Ic;
  TeraziSureci(std::unique_ptr<Ic> ic, std::uint16_t port);
  std::unique_ptr<Ic> ic_;
  std::uint16_t port_;
};

// The simulator's path (VARNIK_TERAZI_SIM from the environment, else the one the build
// configured).
std::string teraziSimYolu();
// Why the simulator cannot be run here at all (not built, or a Windows test outside
// Wine): a reason fit for GTEST_SKIP. Empty when it can.
std::optional<std::string> teraziSimYoksaNeden();

// A path of ours as the simulator must be given it: unchanged natively, the Unix form
// under Wine.
std::string simIcinYol(const std::filesystem::path& yol);

// Platform part: starts the program in the background; its process number, 0 when the
// platform gives none.
std::expected<long, std::string> programBaslat(const std::string& program, const std::vector<std::string>& argumanlar);
// Reaps a process started above (no-op where there is no process number).
void programiBekle(long surec);
// Why `program` cannot be started from here, or empty.
std::optional<std::string> programYoksaNeden(const std::string& program);

}  // namespace varnik::sim::test
