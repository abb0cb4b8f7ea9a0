/*
 * Keeps a per-scale table of undelivered jobs plus an index from job number to scale, so a change
 * that knows only the number finds its job without a scan. The index, the table and the two
 * running totals must change together, which is why jobs enter through ekle and leave through
 * bitti or temizle. Changes stay invisible to readers until yayinla builds a new picture and swaps
 * it in. The mutex covers only that picture; everything else is unlocked and belongs to the
 * store's thread.
 */
#include "internal/teslim/depo_ozeti.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "internal/teslim/depo.hpp"

namespace varnik::teslim {
namespace {

model::Zaman zaman(std::int64_t ms) {
  return model::Zaman(std::chrono::duration_cast<model::Zaman::duration>(std::chrono::milliseconds(ms)));
}

}  // namespace

// The published picture is left alone, so readers go on seeing the old counts until the next
// yayinla.
void DepoOzeti::temizle() {
  teraziler_.clear();
  isinTerazisi_.clear();
  sayi_ = 0;
  bayt_ = 0;
}

// The job number must not be held already: the totals grow without a check, while the map entry
// would merely be replaced.
void DepoOzeti::ekle(Bekleyen b) {
  Anahtar a{b.ip, b.port};
  ++sayi_;
  bayt_ += b.boy;
  isinTerazisi_[b.no] = a;
  const std::int64_t no = b.no;
  teraziler_[std::move(a)].bekleyenler[no] = std::move(b);
}

DepoOzeti::Terazi* DepoOzeti::terazisi(std::int64_t no) {
  const auto i = isinTerazisi_.find(no);
  if (i == isinTerazisi_.end()) return nullptr;
  const auto t = teraziler_.find(i->second);
  return t == teraziler_.end() ? nullptr : &t->second;
}

// The pointer goes into the map itself and is valid only until that job ends or temizle runs.
const DepoOzeti::Bekleyen* DepoOzeti::bul(std::int64_t no) const {
  const auto i = isinTerazisi_.find(no);
  if (i == isinTerazisi_.end()) return nullptr;
  const auto t = teraziler_.find(i->second);
  if (t == teraziler_.end()) return nullptr;
  const auto b = t->second.bekleyenler.find(no);
  return b == t->second.bekleyenler.end() ? nullptr : &b->second;
}

void DepoOzeti::basladi(std::int64_t no) {
  // operator[] adds no blank job here because a number in the index also has its entry in the
  // scale's map. An ended job gives null and nothing happens.
  if (Terazi* t = terazisi(no)) t->bekleyenler[no].durum = model::TeslimDurumu::Calisiyor;
}

void DepoOzeti::bekliyor(std::int64_t no, std::int64_t sonraki) {
  if (Terazi* t = terazisi(no)) {
    auto& b = t->bekleyenler[no];
    b.durum = model::TeslimDurumu::Bekliyor;
    b.sonraki = sonraki;
  }
}

void DepoOzeti::bitti(std::int64_t no, bool basarisiz) {
  const auto i = isinTerazisi_.find(no);
  if (i == isinTerazisi_.end()) return;
  // Copied, since erasing the index entry destroys the key that i refers to.
  const Anahtar a = i->second;
  isinTerazisi_.erase(i);
  Terazi& t = teraziler_[a];
  if (const auto b = t.bekleyenler.find(no); b != t.bekleyenler.end()) {
    --sayi_;
    bayt_ -= b->second.boy;
    t.bekleyenler.erase(b);
  }
  // Counted before bosaysaSil, so a scale whose last job failed stays in the table; after a
  // delivery with no failures left, it goes together with its last message.
  if (basarisiz) ++t.basarisiz;
  bosaysaSil(a);
}

void DepoOzeti::basarisizlarGitti(const std::string& ip, int port, std::int64_t sayi) {
  const Anahtar a{ip, port};
  const auto t = teraziler_.find(a);
  if (t == teraziler_.end()) return;
  // Never falls below zero: 2 counted and 3 gone leaves 0.
  t->second.basarisiz = std::max<std::int64_t>(0, t->second.basarisiz - sayi);
  bosaysaSil(a);
}

void DepoOzeti::basarisizlarVar(const std::string& ip, int port, std::int64_t sayi) {
  // Creates the scale when it is not there, so one with failed jobs alone is shown too.
  teraziler_[Anahtar{ip, port}].basarisiz += sayi;
}

void DepoOzeti::mesaj(const std::string& ip, int port, std::string metin, std::int64_t an) {
  if (metin.empty()) return;
  const auto t = teraziler_.find(Anahtar{ip, port});
  // An equal moment replaces the message, an older one does not. An unknown scale is not created
  // for a message.
  if (t == teraziler_.end() || an < t->second.sonMesajAni) return;
  t->second.sonMesaj = std::move(metin);
  t->second.sonMesajAni = an;
}

void DepoOzeti::mesajiKoy(const std::string& ip, int port, std::string metin) {
  const auto t = teraziler_.find(Anahtar{ip, port});
  if (t == teraziler_.end()) return;
  // Sets the text whatever its age and leaves sonMesajAni as it was, so the next mesaj is still
  // compared with the earlier moment.
  t->second.sonMesaj = std::move(metin);
}

void DepoOzeti::bosaysaSil(const Anahtar& a) {
  const auto t = teraziler_.find(a);
  if (t != teraziler_.end() && t->second.bekleyenler.empty() && t->second.basarisiz == 0) teraziler_.erase(t);
}

std::vector<SiradakiIs> DepoOzeti::baslar() const {
  std::vector<SiradakiIs> bas;
  for (const auto& [a, t] : teraziler_) {
    if (t.bekleyenler.empty()) continue;
    // The map is ordered by job number, so its first entry is the oldest job.
    const Bekleyen& b = t.bekleyenler.begin()->second;
    bas.push_back(SiradakiIs{b.no, b.ip, b.port, b.durum, zaman(b.sonraki), zaman(b.omurSonu)});
  }
  return bas;
}

std::vector<std::int64_t> DepoOzeti::bekleyenler(const std::string& ip, int port, std::int64_t sonNo) const {
  std::vector<std::int64_t> nolar;
  const auto t = teraziler_.find(Anahtar{ip, port});
  if (t == teraziler_.end()) return nolar;
  for (const auto& [no, b] : t->second.bekleyenler) {
    if (no > sonNo) break;
    nolar.push_back(no);
  }
  return nolar;
}

std::vector<std::int64_t> DepoOzeti::ilerideBekleyenler(const std::string& ip, int port, std::int64_t an) const {
  std::vector<std::int64_t> nolar;
  const auto t = teraziler_.find(Anahtar{ip, port});
  if (t == teraziler_.end()) return nolar;
  for (const auto& [no, b] : t->second.bekleyenler) {
    // No early break: next-try times need not follow the job numbers. A job due exactly at `an` is
    // left out.
    if (b.durum == model::TeslimDurumu::Bekliyor && b.sonraki > an) nolar.push_back(no);
  }
  return nolar;
}

std::vector<std::int64_t> DepoOzeti::omruBitenler(std::int64_t an) const {
  std::vector<std::int64_t> nolar;
  for (const auto& [a, t] : teraziler_) {
    for (const auto& [no, b] : t.bekleyenler) {
      if (b.durum == model::TeslimDurumu::Bekliyor && b.omurSonu <= an) nolar.push_back(no);
    }
  }
  // The loops go scale by scale: jobs 3 and 7 of one and 5 of another come as 3, 7, 5 and leave as
  // 3, 5, 7.
  std::sort(nolar.begin(), nolar.end());
  return nolar;
}

bool DepoOzeti::basMi(std::int64_t no) const {
  const auto i = isinTerazisi_.find(no);
  if (i == isinTerazisi_.end()) return false;
  const auto t = teraziler_.find(i->second);
  return t != teraziler_.end() && !t->second.bekleyenler.empty() && t->second.bekleyenler.begin()->first == no;
}

std::vector<std::pair<std::string, int>> DepoOzeti::teraziler() const {
  std::vector<std::pair<std::string, int>> v;
  for (const auto& [a, t] : teraziler_) v.push_back(a);
  return v;
}

void DepoOzeti::yayinla(std::optional<std::string> depoHatasi, bool okunamiyor) {
  auto o = std::make_shared<model::TeslimOzeti>();
  o->depoHatasi = std::move(depoHatasi);
  if (okunamiyor) {
    o->bekleyen = std::nullopt;
  } else {
    o->bekleyen = sayi_;
    for (const auto& [a, t] : teraziler_) {
      model::TeraziTeslimleri s;
      // As text, port 1000 sorts before port 999 of the same ip, unlike in the table, hence the
      // sort below.
      s.terazi = fmt::format("{}:{}", a.first, a.second);
      s.bekleyen = static_cast<std::int64_t>(t.bekleyenler.size());
      if (!t.bekleyenler.empty()) {
        // The oldest undelivered job is the scale's head; only its next try is planned.
        const Bekleyen& bas = t.bekleyenler.begin()->second;
        s.enEski = zaman(bas.kabul);
        if (bas.durum == model::TeslimDurumu::Bekliyor) s.sonrakiDeneme = zaman(bas.sonraki);
        if (!o->enEskiBekleyen || *s.enEski < *o->enEskiBekleyen) o->enEskiBekleyen = s.enEski;
      }
      s.basarisiz = t.basarisiz;
      s.sonMesaj = t.sonMesaj;
      o->basarisiz += t.basarisiz;
      o->teraziler.push_back(std::move(s));
    }
    // In the order of their names, as the status has always shown them.
    std::sort(o->teraziler.begin(), o->teraziler.end(),
              [](const auto& x, const auto& y) { return x.terazi < y.terazi; });
  }
  // The picture is finished before the lock is taken, so readers wait only for a pointer swap.
  std::lock_guard k(mu_);
  goruntu_ = std::move(o);
}

// The caller shares ownership: its picture stays alive and unchanged even when a newer one is
// published.
std::shared_ptr<const model::TeslimOzeti> DepoOzeti::goruntu() const {
  std::lock_guard k(mu_);
  return goruntu_;
}

}  // namespace varnik::teslim
