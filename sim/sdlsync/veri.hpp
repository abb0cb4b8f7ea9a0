#pragma once
// Data records and packs: the products a caller builds item by item, and the packs it
// saves into a file for a send task.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ortak/urun.hpp"

namespace varnik::sim {

// The error text of a record's or pack's last call, reachable by address until the
// next call on the same object (GetLastError hands that address out).
class SonHataMetni {
 public:
  void koy(std::optional<std::string> metin);
  // nullptr when the last call left no text.
  const char* adres() const;

 private:
  mutable std::mutex mu_;
  std::optional<std::string> metin_;
};

class VeriKaydi {
 public:
  // Writing an item again replaces its value and keeps its place.
  void alanYaz(std::int32_t no, std::string deger);
  UrunKaydi kopya() const;
  SonHataMetni hata;

 private:
  mutable std::mutex mu_;
  UrunKaydi alanlar_;
};

class VeriPaketi {
 public:
  void ekle(UrunKaydi kayit);
  // Calls f with the records under the pack's lock, without copying them.
  template <class F>
  decltype(auto) oku(F&& f) const {
    std::lock_guard kilit(mu_);
    return std::forward<F>(f)(kayitlar_);
  }
  SonHataMetni hata;

 private:
  mutable std::mutex mu_;
  std::vector<UrunKaydi> kayitlar_;
};

}  // namespace varnik::sim
