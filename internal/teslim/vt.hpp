#pragma once
// The few things the store needs of SQLite, owned by small objects: a connection, a
// prepared statement and a transaction, each released by its destructor on every way out.
// A failed call becomes an error value with SQLite's own text and, where the system layer
// below SQLite failed (a file that cannot be opened, a full disk), the system's text for
// its error number.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace varnik::teslim {

class Vt;

class Ifade {
 public:
  Ifade() = default;
  ~Ifade();
  Ifade(Ifade&& o) noexcept;
  Ifade& operator=(Ifade&& o) noexcept;
  Ifade(const Ifade&) = delete;
  Ifade& operator=(const Ifade&) = delete;

  // Parameters count from 1. The text and bytes are copied unless `kopyasiz`: then they
  // must stay valid until the statement has run. A bind that fails is kept and reported
  // by the next step, so a chain of binds needs no check after each one.
  Ifade& bagla(int i, std::int64_t deger);
  Ifade& bagla(int i, std::string_view metin);
  Ifade& baglaBayt(int i, std::string_view bayt, bool kopyasiz = false);
  Ifade& baglaBos(int i);
  template <class T>
  Ifade& bagla(int i, const std::optional<T>& deger) {
    return deger ? bagla(i, *deger) : baglaBos(i);
  }

  // One step: true while a row is there, false when the statement is done.
  Sonuclu<bool> adim();
  // Runs to the end, rows ignored.
  Durum calistir();
  // Back to its start with its parameters unbound, for the next use; a statement left on
  // a row would otherwise hold its read open.
  void sifirla() noexcept;

  bool bosMu(int sutun) const;
  std::int64_t tamsayi(int sutun) const;
  std::optional<std::int64_t> tamsayiYaDaBos(int sutun) const;
  std::string metin(int sutun) const;
  // The bytes stay valid until the next step.
  std::string_view bayt(int sutun) const;

 private:
  friend class Vt;
  explicit Ifade(sqlite3_stmt* s) : s_(s) {}
  void bitir() noexcept;

  void baglamaSonucu(int r) noexcept;

  sqlite3_stmt* s_ = nullptr;
  int baglamaHatasi_ = 0;  // the first failed bind since the last step
};

class Vt {
 public:
  // Opens the file read-write; a missing file is created only when `olustur`.
  static Sonuclu<Vt> ac(const std::filesystem::path& yol, bool olustur);

  Vt() = default;
  ~Vt();
  Vt(Vt&& o) noexcept;
  Vt& operator=(Vt&& o) noexcept;
  Vt(const Vt&) = delete;
  Vt& operator=(const Vt&) = delete;

  explicit operator bool() const noexcept { return db_ != nullptr; }

  Sonuclu<Ifade> hazirla(std::string_view sql);
  // One or more statements without parameters.
  Durum yurut(const char* sql);
  // Whether a commit waits until its writes are on the disk (synchronous FULL or NORMAL).
  // SQLite applies this setting when the statement is prepared, so it is prepared anew
  // each time, never kept.
  Durum diskiBekle(bool bekle);
  // What the log holds so far reaches the disk: commits that did not wait for it are
  // then as safe as those that did. Nothing when no log is open.
  Durum gunluguDiskeYaz();
  // A transaction's begin (BEGIN IMMEDIATE), commit and rollback, each prepared once.
  enum class Komut { Basla, Onayla, GeriAl };
  Durum komut(Komut k);
  // Whether a transaction is open: SQLite ends one by itself after some failures (a full
  // disk, an I/O error).
  bool islemde() const;
  // The whole of one blob read straight into a string, without SQLite's own copy of it.
  Sonuclu<std::string> baytOku(const char* tablo, const char* sutun, std::int64_t satir);
  // Writes `bayt` into a blob of exactly that size (made with zeroblob) in place, without
  // the copy of it that binding would make into the row's record.
  Durum baytYaz(const char* tablo, const char* sutun, std::int64_t satir, std::string_view bayt);
  std::int64_t sonEklenen() const;
  int degisen() const;
  // SQLite's primary result code of the connection's last failure (SQLITE_BUSY, ...).
  int sonHataKodu() const;

  // The connection's last failure as an error: SQLite's text, and below it the system's
  // text for the error number the file layer met, when there is one.
  Hata hata(std::string_view islem) const;

 private:
  explicit Vt(sqlite3* db) : db_(db) {}
  void kapat() noexcept;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* komutlar_[3] = {nullptr, nullptr, nullptr};
};

// BEGIN IMMEDIATE on construction; ROLLBACK in the destructor unless onayla() succeeded,
// so every change is whole or not at all.
class VtIslem {
 public:
  static Sonuclu<VtIslem> basla(Vt& vt);
  ~VtIslem();
  VtIslem(VtIslem&& o) noexcept : vt_(o.vt_) { o.vt_ = nullptr; }
  // Rolls back now, rather than at the destructor.
  void geriAl() noexcept;
  VtIslem& operator=(VtIslem&&) = delete;
  VtIslem(const VtIslem&) = delete;
  Durum onayla();

 private:
  explicit VtIslem(Vt& vt) : vt_(&vt) {}
  Vt* vt_;
};

// One row of a query that has at most one: read by `oku` when there, the statement reset.
template <class Oku>
Sonuclu<bool> tekSatir(Ifade& s, Oku oku) {
  auto r = s.adim();
  if (!r) {
    s.sifirla();
    return hataDon(r.error());
  }
  if (*r) oku(s);
  s.sifirla();
  return *r;
}

// Every row of a query, each read by `oku` in turn; the statement is reset at its end or
// at an error (as adim leaves it).
template <class Oku>
Durum herSatir(Ifade& s, Oku oku) {
  for (;;) {
    auto r = s.adim();
    if (!r) return hataDon(r.error());
    if (!*r) return {};
    oku(s);
  }
}

// A query's value from its first row, for the few run when a store is opened.
Sonuclu<std::int64_t> tekDeger(Vt& v, std::string_view sql);
Sonuclu<std::string> tekMetin(Vt& v, std::string_view sql);

}  // namespace varnik::teslim
