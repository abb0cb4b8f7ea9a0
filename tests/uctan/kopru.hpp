#pragma once
// The whole system on one machine: terazi-sim playing a scale, and the real program
// (natively, or varnik.exe under Wine) with the stand-in SDLSYNC.dll beside it.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/uctan/http.hpp"
#include "tests/uctan/surec.hpp"

namespace varnik::test {

// Turkish letters as the scale receives them: unchanged where the program's code page has
// them (natively and under 1254); under 1252 the Windows build falls back to a neighbour.
std::string ansidenGecmis(std::string s);

// Where the programs are. Natively everything sits beside this test; for the Windows
// build VARNIK_WIN32_BIN names build/win32/bin and the program runs through wine-run.
struct Programlar {
  std::filesystem::path kopruKlasoru;  // varnik(.exe) and SDLSYNC.dll
  std::filesystem::path teraziSim;
  std::filesystem::path wineRun;       // empty natively
  bool wine() const { return !wineRun.empty(); }
  std::string kopruAdi() const { return wine() ? "varnik.exe" : "varnik"; }
  // The temporary folder the program uses (its files must not outlive an operation).
  std::filesystem::path geciciKlasor;
  Ortam ortam;  // added to the program's environment
};
Programlar programlar();

// A private working folder per test, under the build tree.
std::filesystem::path calismaKlasoru();

class TeraziSim {
 public:
  explicit TeraziSim(std::vector<std::string> secenekler = {});
  int port() const { return port_; }
  std::vector<std::string> kayitSatirlari() const;
  const std::filesystem::path& kayitYolu() const { return kayit_; }
  // The scale dies at once (SIGKILL), whatever it is doing.
  void oldur();

 private:
  std::filesystem::path kayit_;
  std::unique_ptr<Surec> surec_;
  int port_ = 0;
};

class Kopru {
 public:
  // Starts the program from `klasor` (the build's bin folder unless given) with ADDR and
  // the extra environment; waits for its start line (or its end) when `hazirBekle`.
  explicit Kopru(Ortam ortam = {}, std::filesystem::path klasor = {},
                 bool hazirBekle = true);
  ~Kopru();

  int port() const { return port_; }
  std::string log() const;  // everything it wrote to standard error
  Surec& surec() { return *surec_; }
  // Interrupt (SIGINT) and the exit status within `sure`.
  std::optional<int> durdur(std::chrono::milliseconds sure = std::chrono::seconds(30));

  std::optional<Yanit> istek(const std::string& yontem, const std::string& hedef, const std::string& govde = {}) {
    return test::istek(port_, yontem, hedef, govde);
  }

 private:
  std::filesystem::path logYolu_;
  std::unique_ptr<Surec> surec_;
  int port_ = 0;
};

}  // namespace varnik::test
