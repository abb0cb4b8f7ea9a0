/*
 * Puts a layer between SQLite and the default VFS that refuses writes and flushes with SQLITE_FULL
 * while the disk is set to full, and forwards the other calls. Opening a file fills in a Dosya,
 * has the default VFS open its own file in the memory behind it, and chooses a method table.
 * SQLite then calls through that table, and each function passes the call to the file behind.
 * Files keep a pointer to the DoluDisk they were opened through, so it must outlive every
 * connection made with it.
 */
#include "tests/teslim/dolu_disk.hpp"

#include <cstddef>

namespace varnik::teslim::test {
namespace {

// Our file: the default VFS's own file lives right behind it.
struct Dosya {
  // This must stay the first member: SQLite knows the object only as an sqlite3_file pointer, and
  // d() casts that same address back to Dosya.
  sqlite3_file temel;
  DoluDisk* disk;
  bool gunluk;  // a write-ahead log
  sqlite3_file* asil() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
Dosya* d(sqlite3_file* f) { return reinterpret_cast<Dosya*>(f); }
sqlite3_file* a(sqlite3_file* f) { return d(f)->asil(); }
const sqlite3_io_methods* y(sqlite3_file* f) { return a(f)->pMethods; }

int kapat(sqlite3_file* f) { return y(f)->xClose(a(f)); }
int oku(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return y(f)->xRead(a(f), b, n, o); }
int yaz(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (d(f)->disk->dolu()) {
    d(f)->disk->reddetti();
    return SQLITE_FULL;
  }
  // Marked before the write is tried, so even a failed write leaves the log counted as unflushed.
  if (d(f)->gunluk) d(f)->disk->gunlugeYazildi();
  return y(f)->xWrite(a(f), b, n, o);
}
int kes(sqlite3_file* f, sqlite3_int64 n) { return y(f)->xTruncate(a(f), n); }
int esle(sqlite3_file* f, int b) {
  if (d(f)->disk->dolu()) {
    d(f)->disk->reddetti();
    return SQLITE_FULL;
  }
  const int r = y(f)->xSync(a(f), b);
  // Only a flush that succeeded clears the mark; after a failed one the log still counts as not on
  // disk.
  if (r == SQLITE_OK && d(f)->gunluk) d(f)->disk->gunlukEsitlendi();
  return r;
}
int boyut(sqlite3_file* f, sqlite3_int64* n) { return y(f)->xFileSize(a(f), n); }
int kilitle(sqlite3_file* f, int k) { return y(f)->xLock(a(f), k); }
int ac(sqlite3_file* f, int k) { return y(f)->xUnlock(a(f), k); }
int kilitliMi(sqlite3_file* f, int* k) { return y(f)->xCheckReservedLock(a(f), k); }
int denetim(sqlite3_file* f, int o, void* p) { return y(f)->xFileControl(a(f), o, p); }
int kesim(sqlite3_file* f) { return y(f)->xSectorSize(a(f)); }
int ozellik(sqlite3_file* f) { return y(f)->xDeviceCharacteristics(a(f)); }
int shmEsle(sqlite3_file* f, int i, int n, int b, void volatile** p) { return y(f)->xShmMap(a(f), i, n, b, p); }
int shmKilit(sqlite3_file* f, int o, int n, int b) { return y(f)->xShmLock(a(f), o, n, b); }
void shmBariyer(sqlite3_file* f) { y(f)->xShmBarrier(a(f)); }
int shmBirak(sqlite3_file* f, int s) { return y(f)->xShmUnmap(a(f), s); }
int getir(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return y(f)->xFetch(a(f), o, n, p); }
int birakGetirilen(sqlite3_file* f, sqlite3_int64 o, void* p) { return y(f)->xUnfetch(a(f), o, p); }

// The index is the version of the default VFS's own methods: 2 adds shared memory, 3 adds
// memory-mapped reads. SQLite goes by the version number, so the null entries are not called.
const sqlite3_io_methods kYontemler[4] = {
    {},
    {1, kapat, oku, yaz, kes, esle, boyut, kilitle, ac, kilitliMi, denetim, kesim, ozellik, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {2, kapat, oku, yaz, kes, esle, boyut, kilitle, ac, kilitliMi, denetim, kesim, ozellik, shmEsle, shmKilit,
     shmBariyer, shmBirak, nullptr, nullptr},
    {3, kapat, oku, yaz, kes, esle, boyut, kilitle, ac, kilitliMi, denetim, kesim, ozellik, shmEsle, shmKilit,
     shmBariyer, shmBirak, getir, birakGetirilen},
};

}  // namespace

// The lookup must come before the registration below, which makes this object the default;
// afterwards it would find itself.
DoluDisk::DoluDisk() : asil_(sqlite3_vfs_find(nullptr)) {
  vfs_ = *asil_;
  vfs_.zName = "varnik-dolu-disk";
  // SQLite allocates this many bytes per open file, so there is room for both objects, one behind
  // the other.
  vfs_.szOsFile = static_cast<int>(sizeof(Dosya)) + asil_->szOsFile;
  vfs_.pAppData = this;
  vfs_.pNext = nullptr;
  vfs_.xOpen = [](sqlite3_vfs* v, sqlite3_filename ad, sqlite3_file* f, int bayrak, int* cikan) {
    auto* disk = static_cast<DoluDisk*>(v->pAppData);
    Dosya* dosya = d(f);
    // SQLite calls xClose after a failed open if the methods are set, so they stay null until the
    // open has succeeded.
    dosya->temel.pMethods = nullptr;
    dosya->disk = disk;
    dosya->gunluk = (bayrak & SQLITE_OPEN_WAL) != 0;
    const int r = disk->asil_->xOpen(disk->asil_, ad, dosya->asil(), bayrak, cikan);
    if (r == SQLITE_OK && dosya->asil()->pMethods != nullptr) {
      const int surum = dosya->asil()->pMethods->iVersion;
      dosya->temel.pMethods = &kYontemler[surum < 1 ? 1 : (surum > 3 ? 3 : surum)];
    }
    return r;
  };
  vfs_.xDelete = [](sqlite3_vfs* v, const char* ad, int esle) {
    auto* disk = static_cast<DoluDisk*>(v->pAppData);
    return disk->asil_->xDelete(disk->asil_, ad, esle);
  };
  vfs_.xAccess = [](sqlite3_vfs* v, const char* ad, int bayrak, int* sonuc) {
    auto* disk = static_cast<DoluDisk*>(v->pAppData);
    return disk->asil_->xAccess(disk->asil_, ad, bayrak, sonuc);
  };
  vfs_.xFullPathname = [](sqlite3_vfs* v, const char* ad, int n, char* cikti) {
    auto* disk = static_cast<DoluDisk*>(v->pAppData);
    return disk->asil_->xFullPathname(disk->asil_, ad, n, cikti);
  };
  // The rest (randomness, sleep, time, dynamic loading) are the default's as copied.
  sqlite3_vfs_register(&vfs_, 1);
}

DoluDisk::~DoluDisk() { sqlite3_vfs_unregister(&vfs_); }

}  // namespace varnik::teslim::test
