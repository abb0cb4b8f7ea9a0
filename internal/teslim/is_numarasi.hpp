#pragma once
// The job numbers of one store, never given twice. The store's own sequence lives in its
// log until a checkpoint, so a log lost or cut short in a power cut would take it back
// and numbers already answered would come again. Beside it a mark is kept in a file of
// its own, written with a rollback journal and flushed before any number beyond it is
// given: numbers are reserved a block at a time, and after a start the numbers go on
// beyond both the mark and the store's largest, so a number lost with the log is skipped,
// never reused.

#include <cstdint>
#include <filesystem>

#include "internal/ortak/hata.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {

inline constexpr const char* kNumaraUzantisi = ".numara";

class IsNumaralari {
 public:
  // The mark lies beside the store, named after it with kNumaraUzantisi.
  explicit IsNumaralari(const std::filesystem::path& depoYolu);

  // Opens (or makes) the mark's file; the numbers go on after `depodakiEnBuyuk` and the
  // mark, whichever is larger.
  Durum ac(std::int64_t depodakiEnBuyuk);
  // The last open failed because the mark's file is damaged or not ours.
  bool bozukMu() const { return bozuk_; }

  // The last number given.
  std::int64_t son() const { return son_; }
  // Makes room for `n` numbers after son(): the mark moves on, and is on disk, first.
  Durum ayir(std::int64_t n);
  // Numbers up to `no` were given (or may have been: a commit that failed).
  void kullanildi(std::int64_t no);

 private:
  Durum isaretiYaz(std::int64_t deger);

  std::filesystem::path yol_;
  Vt vt_;
  Ifade yaz_;
  bool bozuk_ = false;
  std::int64_t son_ = 0;
  std::int64_t ayrilan_ = 0;  // numbers up to here may be given without writing the mark
};

}  // namespace varnik::teslim
