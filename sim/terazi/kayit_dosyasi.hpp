#pragma once
// The --kayit file: lines appended whole and on disk before the scale answers, so a
// test may read the file as soon as its request has come back.

#include <expected>
#include <mutex>
#include <string>
#include <string_view>

namespace varnik::sim {

class KayitDosyasi {
 public:
  // Opens for appending, creating the file (0644) when it is missing.
  static std::expected<KayitDosyasi, std::string> ac(const std::string& yol);

  // Appends the line and a LF in one write.
  void yaz(std::string_view satir);

  KayitDosyasi(KayitDosyasi&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  KayitDosyasi& operator=(KayitDosyasi&&) = delete;
  ~KayitDosyasi();

 private:
  explicit KayitDosyasi(int fd) : fd_(fd) {}
  int fd_;
  std::mutex mu_;
};

}  // namespace varnik::sim
