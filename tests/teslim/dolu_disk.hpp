#pragma once
// A disk that fills up on demand: an SQLite VFS over the default one whose writes fail as
// a full disk's do (SQLITE_FULL) while it is full. It is the default VFS for as long as it
// lives, so a store opened meanwhile writes through it. One at a time.

#include <atomic>

#include <sqlite3.h>

namespace varnik::teslim::test {

class DoluDisk {
 public:
  DoluDisk();
  ~DoluDisk();
  DoluDisk(const DoluDisk&) = delete;
  DoluDisk& operator=(const DoluDisk&) = delete;

  void doldur(bool dolu) { dolu_.store(dolu); }
  bool dolu() const { return dolu_.load(); }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* asil_ = nullptr;
  std::atomic<bool> dolu_{false};
};

}  // namespace varnik::teslim::test
