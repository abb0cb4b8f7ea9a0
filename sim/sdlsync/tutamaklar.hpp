#pragma once
// Every handle the library hands out names an entry here, so a handle the library did not
// make, or one already destroyed, is refused instead of being followed.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "sim/sdlsync/arayuz.hpp"

namespace varnik::sim {

class Ajan;
struct Gorev;
class VeriKaydi;
class VeriPaketi;

class Tutamaklar {
 public:
  // A fresh handle, never 0 and never one that is in use.
  template <class T>
  Kelime ekle(std::shared_ptr<T> nesne) {
    std::lock_guard kilit(mu_);
    do {
      ++sonraki_;
    } while (sonraki_ == 0 || nesneler_.contains(sonraki_));
    nesneler_.emplace(sonraki_, Nesne(std::move(nesne)));
    return sonraki_;
  }

  // Empty unless the handle names a live object of that kind.
  template <class T>
  std::shared_ptr<T> bul(Kelime tutamak) const {
    std::lock_guard kilit(mu_);
    auto it = nesneler_.find(tutamak);
    if (it == nesneler_.end()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<T>>(&it->second);
    return p ? *p : nullptr;
  }

  // Takes the object out (the handle is dead from now on); empty as for bul.
  template <class T>
  std::shared_ptr<T> cikar(Kelime tutamak) {
    std::lock_guard kilit(mu_);
    auto it = nesneler_.find(tutamak);
    if (it == nesneler_.end()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<T>>(&it->second);
    if (p == nullptr) return nullptr;
    std::shared_ptr<T> nesne = std::move(*p);
    nesneler_.erase(it);
    return nesne;
  }

 private:
  using Nesne = std::variant<std::shared_ptr<Ajan>, std::shared_ptr<Gorev>, std::shared_ptr<VeriKaydi>,
                             std::shared_ptr<VeriPaketi>>;
  mutable std::mutex mu_;
  std::unordered_map<Kelime, Nesne> nesneler_;
  Kelime sonraki_ = 0x1000;  // small numbers are never handles: a swapped argument is caught
};

// The library's one table. It lives until the process ends (tasks are never released by
// their callers); it is never destroyed, so no library thread can outlive it.
Tutamaklar& tutamaklar();

}  // namespace varnik::sim
