/*
 * Holds the undelivered jobs in one queue per scale, sorted by job number, and answers which may
 * be tried and when to look again. Jobs enter through ekle and leave through cikar, which also
 * keep the count of held body bytes. There is no lock here: the owner guards each call, and a
 * returned pointer must not be used after the queues change.
 */
#include "internal/teslim/plan.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace varnik::teslim {

std::string teraziAnahtari(const std::string& ip, int port) { return fmt::format("{}:{}", ip, port); }

void TeslimPlani::ekle(PlanIsi is) {
  auto& hat = hatlar_[teraziAnahtari(is.ip, is.port)];
  // Usually the newest; jobs read from a store taken up later may be older than ones
  // accepted meanwhile, and take their place by number.
  const auto yer = std::find_if(hat.rbegin(), hat.rend(), [&](const PlanIsi& i) { return i.no <= is.no; });
  // The search runs from the back: with 3 and 7 in line, job 5 stops at 3, and base() then points
  // at 7, so 5 goes between them.
  if (yer != hat.rend() && yer->no == is.no) return;
  if (is.govdeSahibi) tutulanGovdeBayti_ += static_cast<std::int64_t>(is.govde.size());
  hat.insert(yer.base(), std::move(is));
}

void TeslimPlani::cikar(std::int64_t no) {
  for (auto it = hatlar_.begin(); it != hatlar_.end(); ++it) {
    auto& hat = it->second;
    const auto yer = std::find_if(hat.begin(), hat.end(), [&](const PlanIsi& i) { return i.no == no; });
    if (yer == hat.end()) continue;
    if (yer->govdeSahibi) tutulanGovdeBayti_ -= static_cast<std::int64_t>(yer->govde.size());
    hat.erase(yer);
    // No empty queue may stay, because siradaki, ardindaki and enYakin call front() unchecked.
    if (hat.empty()) hatlar_.erase(it);
    return;
  }
}

PlanIsi* TeslimPlani::bul(std::int64_t no) {
  for (auto& [terazi, hat] : hatlar_) {
    for (auto& i : hat)
      if (i.no == no) return &i;
  }
  return nullptr;
}

PlanIsi* TeslimPlani::bastaki(const std::string& terazi) {
  const auto it = hatlar_.find(terazi);
  if (it == hatlar_.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

const PlanIsi* TeslimPlani::siradaki(Tekduze::time_point simdi) const {
  if (hatlar_.empty()) return nullptr;
  // The scales after the last one served first, then from the beginning up to it.
  auto bas = hatlar_.upper_bound(sonTerazi_);
  // Bounded by the number of scales, so each head is looked at once: with A, B and C, and B served
  // last, the order is C, A, B.
  for (std::size_t n = 0; n < hatlar_.size(); ++n, ++bas) {
    if (bas == hatlar_.end()) bas = hatlar_.begin();
    const PlanIsi& i = bas->second.front();
    if (!i.calisiyor && i.sonraki <= simdi) return &i;
  }
  return nullptr;
}

PlanIsi* TeslimPlani::ardindaki(std::int64_t no, Tekduze::time_point simdi) {
  const auto hat = std::find_if(hatlar_.begin(), hatlar_.end(), [&](const auto& h) { return h.second.front().no == no; });
  if (hat == hatlar_.end() || hat->second.size() < 2) return nullptr;
  PlanIsi& sonraki = hat->second[1];
  // A job still owed a try may go even after its lifetime has ended.
  if (sonraki.calisiyor || sonraki.sonraki > simdi || (!sonraki.denenmeli && sonraki.omurSonu <= simdi)) return nullptr;
  for (auto it = hatlar_.begin(); it != hatlar_.end(); ++it) {
    const PlanIsi& bas = it->second.front();
    if (it != hat && !bas.calisiyor && bas.sonraki <= simdi) return nullptr;
  }
  return &sonraki;
}

std::vector<std::int64_t> TeslimPlani::omruBitenler(Tekduze::time_point simdi) const {
  std::vector<std::int64_t> nolar;
  for (const auto& [terazi, hat] : hatlar_) {
    for (const auto& i : hat)
      if (!i.calisiyor && !i.denenmeli && i.omurSonu <= simdi) nolar.push_back(i.no);
  }
  return nolar;
}

void TeslimPlani::oneAl(const std::string& terazi, Tekduze::time_point simdi) {
  PlanIsi* i = bastaki(terazi);
  if (i == nullptr) return;
  // The end of a running try sets a new time for the next one, so the flag carries the wish past
  // it.
  if (i->calisiyor) i->oneAlindi = true;
  i->sonraki = std::min(i->sonraki, simdi);
}

std::optional<Tekduze::time_point> TeslimPlani::enYakin() const {
  std::optional<Tekduze::time_point> en;
  const auto al = [&](Tekduze::time_point t) { en = en ? std::min(*en, t) : t; };
  for (const auto& [terazi, hat] : hatlar_) {
    // A running head is left out, since its time may already have passed and would wake the worker
    // for nothing.
    if (!hat.front().calisiyor) al(hat.front().sonraki);
    for (const auto& i : hat)
      if (!i.calisiyor && !i.denenmeli) al(i.omurSonu);
  }
  return en;
}

std::size_t TeslimPlani::sayi() const {
  std::size_t n = 0;
  for (const auto& [terazi, hat] : hatlar_) n += hat.size();
  return n;
}

}  // namespace varnik::teslim
