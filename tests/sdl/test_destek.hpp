#pragma once
// What the binding's tests need of the platform: where the test programs lie, starting
// the probe as a child process, and memory that ends at an inaccessible page.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnik::sdl::test {

// Folder of the running test executable (the probe and the stand-in libraries are built
// into the same folder).
std::filesystem::path calisanKlasor();

// Runs `exe` with `argumanlar` in the working folder `klasor`, its standard output and
// error written to `cikti`; returns the exit status, or -1 when it could not be started
// or did not end normally.
int calistir(const std::filesystem::path& exe, const std::vector<std::string>& argumanlar,
             const std::filesystem::path& klasor, const std::filesystem::path& cikti);

// Points the process's temporary folder at `utf8Yol` (TMPDIR; on Windows TMP and TEMP,
// which GetTempPathW reads) until the returned value goes; then the old setting is back.
class GeciciKlasorAyari {
 public:
  explicit GeciciKlasorAyari(const std::string& utf8Yol);
  ~GeciciKlasorAyari();
  GeciciKlasorAyari(const GeciciKlasorAyari&) = delete;
  GeciciKlasorAyari& operator=(const GeciciKlasorAyari&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> eski_;  // name, old UTF-8 value
};

// One read/write page directly followed by a page that may not be touched at all.
class KorumaliSayfa {
 public:
  KorumaliSayfa();
  ~KorumaliSayfa();
  KorumaliSayfa(const KorumaliSayfa&) = delete;
  KorumaliSayfa& operator=(const KorumaliSayfa&) = delete;

  char* bas() const { return bas_; }
  std::size_t boyut() const { return boyut_; }
  // The first byte that may not be touched.
  char* son() const { return bas_ + boyut_; }

 private:
  char* bas_ = nullptr;
  std::size_t boyut_ = 0;
};

}  // namespace varnik::sdl::test
