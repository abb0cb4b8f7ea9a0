#pragma once
// A disk that fills up on demand: an SQLite VFS over the default one whose writes fail as
// a full disk's do (SQLITE_FULL) while it is full. It is the default VFS for as long as it
// lives, so a store opened meanwhile writes through it. One at a time. It also tells
// whether what was written to a write-ahead log has been flushed since.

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
  // Writes and flushes refused so far.
  int reddedilen() const { return reddedilen_.load(); }
  void reddetti() { ++reddedilen_; }

  // Whether every write to a log was followed by a flush of it; how many flushes it had.
  bool gunlukDiskte() const { return !gunlukYazildi_.load(); }
  int gunlukEsitlemesi() const { return gunlukEsitlemesi_.load(); }
  void gunlugeYazildi() { gunlukYazildi_.store(true); }
  void gunlukEsitlendi() {
    gunlukYazildi_.store(false);
    ++gunlukEsitlemesi_;
  }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* asil_ = nullptr;
  std::atomic<bool> dolu_{false};
  std::atomic<int> reddedilen_{0};
  std::atomic<bool> gunlukYazildi_{false};
  std::atomic<int> gunlukEsitlemesi_{0};
};

}  // namespace varnik::teslim::test
