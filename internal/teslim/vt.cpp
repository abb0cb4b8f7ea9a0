/*
 * Wraps the SQLite C API for one connection: opening and closing it, running statements,
 * transactions, and reading or writing blobs in place. SQL goes through hazirla, whose Ifade is
 * bound, stepped with adim and then read column by column, or through yurut when it takes no
 * parameters. Failed prepares, steps and blob calls pass through vtHatasi, which builds the error
 * value while the connection still holds the message. Column readers are meaningful only after
 * adim has returned true. VtIslem drives the begin, commit and rollback statements that the
 * connection keeps prepared.
 */
#include "internal/teslim/vt.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "internal/ortak/sistem.hpp"

namespace varnik::teslim {
namespace {

// With a null db the text comes from kod alone and no system error is looked up. Otherwise the
// message is that of the connection's latest call, so callers build the error before they close or
// reuse it.
Hata vtHatasi(sqlite3* db, std::string_view islem, int kod) {
  const std::string sqliteMetni = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(kod);
  std::string kendi = islem.empty() ? sqliteMetni : fmt::format("{}: {}", islem, sqliteMetni);
  const int sistem = db != nullptr ? sqlite3_system_errno(db) : 0;
  // A failure of the file layer says more in the system's own words than in SQLite's.
  const int birincil = kod & 0xff;
  // Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff gives 10, SQLITE_IOERR. Other failures, such as a broken constraint, keep SQLite's text
  // alone.
  if (sistem != 0 && (birincil == SQLITE_CANTOPEN || birincil == SQLITE_IOERR || birincil == SQLITE_FULL ||
                      birincil == SQLITE_READONLY || birincil == SQLITE_PERM || birincil == SQLITE_BUSY ||
                      birincil == SQLITE_LOCKED)) {
    return sistemHatasi(kendi, static_cast<std::uint32_t>(sistem));
  }
  return Hata(std::move(kendi));
}

// SQLite expects file names in UTF-8 on every platform, whereas path::string() on Windows would
// give the active code page.
std::string utf8Yol(const std::filesystem::path& yol) {
  const std::u8string u = yol.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace

// --- Ifade ---

Ifade::~Ifade() { bitir(); }

Ifade::Ifade(Ifade&& o) noexcept : s_(std::exchange(o.s_, nullptr)), baglamaHatasi_(std::exchange(o.baglamaHatasi_, 0)) {}

Ifade& Ifade::operator=(Ifade&& o) noexcept {
  if (this != &o) {
    bitir();
    s_ = std::exchange(o.s_, nullptr);
    baglamaHatasi_ = std::exchange(o.baglamaHatasi_, 0);
  }
  return *this;
}

void Ifade::baglamaSonucu(int r) noexcept {
  // The first failure wins: binding index 3 of a two-parameter statement stores SQLITE_RANGE, and
  // later successful binds leave it there for adim to report.
  if (r != SQLITE_OK && baglamaHatasi_ == SQLITE_OK) baglamaHatasi_ = r;
}

void Ifade::sifirla() noexcept {
  if (s_ == nullptr) return;
  sqlite3_reset(s_);
  // A reset alone keeps the bound values; without this call a parameter skipped in the next use
  // would silently repeat its old value instead of being NULL.
  sqlite3_clear_bindings(s_);
  baglamaHatasi_ = SQLITE_OK;
}

void Ifade::bitir() noexcept {
  if (s_ != nullptr) sqlite3_finalize(s_);
  s_ = nullptr;
}

Ifade& Ifade::bagla(int i, std::int64_t deger) {
  baglamaSonucu(sqlite3_bind_int64(s_, i, deger));
  return *this;
}

Ifade& Ifade::bagla(int i, std::string_view metin) {
  // An empty view may have no data pointer; SQLite would bind NULL for that.
  static const char bos = 0;
  baglamaSonucu(
      sqlite3_bind_text64(s_, i, metin.empty() ? &bos : metin.data(), metin.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Ifade& Ifade::baglaBayt(int i, std::string_view bayt, bool kopyasiz) {
  // An empty view may have no data pointer; SQLite would bind NULL for that.
  static const char bos = 0;
  baglamaSonucu(sqlite3_bind_blob64(s_, i, bayt.empty() ? &bos : bayt.data(), bayt.size(),
                                    kopyasiz ? SQLITE_STATIC : SQLITE_TRANSIENT));
  return *this;
}

Ifade& Ifade::baglaBos(int i) {
  baglamaSonucu(sqlite3_bind_null(s_, i));
  return *this;
}

Sonuclu<bool> Ifade::adim() {
  if (baglamaHatasi_ != SQLITE_OK) {
    // Cleared as it is reported, so the error appears once, and the statement is not stepped with
    // a parameter missing.
    const int kod = std::exchange(baglamaHatasi_, SQLITE_OK);
    sqlite3_reset(s_);
    return hataDon(Hata(fmt::format("parametre bağlanamadı: {}", sqlite3_errstr(kod))));
  }
  const int r = sqlite3_step(s_);
  if (r == SQLITE_ROW) return true;
  if (r == SQLITE_DONE) {
    // SQLite refuses binds on a statement that was stepped but not reset. After this one it can be
    // bound or run again, and its parameters keep their values until sifirla.
    sqlite3_reset(s_);
    return false;
  }
  Hata h = vtHatasi(sqlite3_db_handle(s_), "", r);
  sqlite3_reset(s_);
  return hataDon(std::move(h));
}

Durum Ifade::calistir() {
  for (;;) {
    auto r = adim();
    if (!r) return hataDon(r.error());
    if (!*r) return {};
  }
}

bool Ifade::bosMu(int sutun) const { return sqlite3_column_type(s_, sutun) == SQLITE_NULL; }

std::int64_t Ifade::tamsayi(int sutun) const { return sqlite3_column_int64(s_, sutun); }

std::optional<std::int64_t> Ifade::tamsayiYaDaBos(int sutun) const {
  if (bosMu(sutun)) return std::nullopt;
  return tamsayi(sutun);
}

std::string Ifade::metin(int sutun) const {
  // The text must be fetched before its length: the fetch may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes. NULL becomes an empty string, so ask
  // bosMu first where the difference matters.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, sutun));
  return p != nullptr ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, sutun))) : std::string();
}

std::string_view Ifade::bayt(int sutun) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, sutun));
  return p != nullptr ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, sutun)))
                      : std::string_view();
}

// --- Vt ---

Sonuclu<Vt> Vt::ac(const std::filesystem::path& yol, bool olustur) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it, or its
  // statements, at the same time.
  const int bayraklar = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (olustur ? SQLITE_OPEN_CREATE : 0);
  const int r = sqlite3_open_v2(utf8Yol(yol).c_str(), &db, bayraklar, nullptr);
  if (r != SQLITE_OK) {
    Hata h = vtHatasi(db, fmt::format("{} açılamadı", utf8Yol(yol)), r);
    sqlite3_close(db);  // a handle comes back even when opening failed
    return hataDon(std::move(h));
  }
  sqlite3_extended_result_codes(db, 1);
  return Vt(db);
}

Vt::~Vt() { kapat(); }

// The cached commands are finalized first. Statements from hazirla may still be alive, and
// sqlite3_close_v2 allows that by putting off the real close until the last of them is finalized.
void Vt::kapat() noexcept {
  for (auto*& k : komutlar_) {
    if (k != nullptr) sqlite3_finalize(k);
    k = nullptr;
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Vt::Vt(Vt&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {
  for (int i = 0; i < 3; ++i) komutlar_[i] = std::exchange(o.komutlar_[i], nullptr);
}

Vt& Vt::operator=(Vt&& o) noexcept {
  if (this != &o) {
    kapat();
    db_ = std::exchange(o.db_, nullptr);
    for (int i = 0; i < 3; ++i) komutlar_[i] = std::exchange(o.komutlar_[i], nullptr);
  }
  return *this;
}

Durum Vt::komut(Komut k) {
  static constexpr const char* kMetin[] = {"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
  // The enum value is the index into both arrays, so the order of Komut and of kMetin must stay
  // the same.
  const auto i = static_cast<std::size_t>(k);
  if (komutlar_[i] == nullptr) {
    const int r = sqlite3_prepare_v3(db_, kMetin[i], -1, SQLITE_PREPARE_PERSISTENT, &komutlar_[i], nullptr);
    if (r != SQLITE_OK) return hataDon(vtHatasi(db_, "", r));
  }
  const int r = sqlite3_step(komutlar_[i]);
  sqlite3_reset(komutlar_[i]);
  if (r != SQLITE_DONE) return hataDon(vtHatasi(db_, "", r));
  return {};
}

bool Vt::islemde() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

Hata Vt::hata(std::string_view islem) const { return vtHatasi(db_, islem, sqlite3_extended_errcode(db_)); }

Sonuclu<Ifade> Vt::hazirla(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // The length is passed because a view need not end in a zero byte. Only the first statement in
  // sql is compiled; text after it is ignored.
  const int r = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (r != SQLITE_OK) return hataDon(vtHatasi(db_, "", r));
  return Ifade(s);
}

Durum Vt::yurut(const char* sql) {
  const int r = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return hataDon(vtHatasi(db_, "", r));
  return {};
}

// Call this outside a transaction, since SQLite refuses to change the setting inside one.
Durum Vt::diskiBekle(bool bekle) { return yurut(bekle ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL"); }

Durum Vt::gunluguDiskeYaz() {
  sqlite3_file* gunluk = nullptr;
  if (const int r = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &gunluk); r != SQLITE_OK) {
    return hataDon(vtHatasi(nullptr, "günlük bulunamadı", r));
  }
  if (gunluk == nullptr || gunluk->pMethods == nullptr) return {};
  // The same flush SQLite makes of the log at a commit that waits for the disk.
  if (const int r = gunluk->pMethods->xSync(gunluk, SQLITE_SYNC_NORMAL); r != SQLITE_OK) {
    // Called past SQLite: its own last message is not about this.
    return hataDon(vtHatasi(nullptr, "günlük diske yazılamadı", r));
  }
  return {};
}

Sonuclu<std::string> Vt::baytOku(const char* tablo, const char* sutun, std::int64_t satir) {
  sqlite3_blob* b = nullptr;
  int r = sqlite3_blob_open(db_, "main", tablo, sutun, satir, 0, &b);
  if (r != SQLITE_OK) {
    Hata h = vtHatasi(db_, "", r);
    sqlite3_blob_close(b);
    return hataDon(std::move(h));
  }
  std::string bayt(static_cast<std::size_t>(sqlite3_blob_bytes(b)), '\0');
  r = bayt.empty() ? SQLITE_OK : sqlite3_blob_read(b, bayt.data(), static_cast<int>(bayt.size()), 0);
  // Built before the close, which could replace the connection's message, and used only when r is
  // a failure.
  Hata h = vtHatasi(db_, "", r);
  sqlite3_blob_close(b);
  if (r != SQLITE_OK) return hataDon(std::move(h));
  return bayt;
}

Durum Vt::baytYaz(const char* tablo, const char* sutun, std::int64_t satir, std::string_view bayt) {
  sqlite3_blob* b = nullptr;
  int r = sqlite3_blob_open(db_, "main", tablo, sutun, satir, 1, &b);
  // In pieces, so that SQLite never needs a buffer of the whole body.
  constexpr std::size_t kParca = 1u << 20;
  // A body of 2,621,440 bytes goes out as 1,048,576 at offset 0, as many at 1,048,576 and 524,288
  // at 2,097,152. A failed open skips the loop, and a failed write ends it.
  for (std::size_t i = 0; r == SQLITE_OK && i < bayt.size(); i += kParca) {
    const std::size_t n = std::min(kParca, bayt.size() - i);
    r = sqlite3_blob_write(b, bayt.data() + i, static_cast<int>(n), static_cast<int>(i));
  }
  Hata h = vtHatasi(db_, "", r);
  sqlite3_blob_close(b);
  if (r != SQLITE_OK) return hataDon(std::move(h));
  return {};
}

std::int64_t Vt::sonEklenen() const { return sqlite3_last_insert_rowid(db_); }

int Vt::degisen() const { return sqlite3_changes(db_); }

int Vt::sonHataKodu() const { return db_ != nullptr ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_OK; }

Sonuclu<std::int64_t> tekDeger(Vt& v, std::string_view sql) {
  auto s = v.hazirla(sql);
  if (!s) return hataDon(s.error());
  std::int64_t deger = 0;
  // Without a row the callback is not run and deger stays 0, so a missing row, a NULL and a stored
  // 0 look alike to the caller.
  auto r = tekSatir(*s, [&](const Ifade& i) { deger = i.tamsayi(0); });
  if (!r) return hataDon(r.error());
  return deger;
}

Sonuclu<std::string> tekMetin(Vt& v, std::string_view sql) {
  auto s = v.hazirla(sql);
  if (!s) return hataDon(s.error());
  std::string deger;
  auto r = tekSatir(*s, [&](const Ifade& i) { deger = i.metin(0); });
  if (!r) return hataDon(r.error());
  return deger;
}

// --- VtIslem ---

Sonuclu<VtIslem> VtIslem::basla(Vt& vt) {
  if (auto d = vt.komut(Vt::Komut::Basla); !d) return hataDon(d.error());
  return VtIslem(vt);
}

VtIslem::~VtIslem() { geriAl(); }

// Clearing vt_ makes a second call, or the destructor after this one, do nothing. The transaction
// holds the address of its Vt, which must therefore outlive it and stay where it is.
void VtIslem::geriAl() noexcept {
  // Nothing more can be done if even that fails; SQLite may have ended it already.
  if (vt_ != nullptr && vt_->islemde()) (void)vt_->komut(Vt::Komut::GeriAl);
  vt_ = nullptr;
}

// Must not be called once geriAl or an earlier successful commit has cleared vt_.
Durum VtIslem::onayla() {
  if (auto d = vt_->komut(Vt::Komut::Onayla); !d) return d;  // the destructor rolls back
  vt_ = nullptr;
  return {};
}

}  // namespace varnik::teslim
