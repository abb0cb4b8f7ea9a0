#pragma once
// A fresh folder for one test's files, removed with everything in it afterwards. Paths
// are handed out as UTF-8 text, the way the rest of the system holds them.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace varnik::sdl::test {

class GeciciKlasor {
 public:
  GeciciKlasor() : yol_(std::filesystem::temp_directory_path() /
                        ("varnik-test-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(yol_);
  }
  ~GeciciKlasor() {
    std::error_code e;
    std::filesystem::remove_all(yol_, e);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  std::string yol(const std::string& ad) const {
    const auto u = yol_.u8string();
    return std::string(u.begin(), u.end()) + "/" + ad;
  }

  static std::filesystem::path fsYolu(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
  static void yaz(const std::string& yol, const std::string& icerik) {
    std::ofstream(fsYolu(yol), std::ios::binary) << icerik;
  }
  static std::string oku(const std::string& yol) {
    std::ifstream f(fsYolu(yol), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path yol_;
};

}  // namespace varnik::sdl::test
