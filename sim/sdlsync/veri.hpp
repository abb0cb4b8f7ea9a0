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
  // Appends the record as its line in a saved pack (paket_bicimi.hpp).
  void satirEkle(std::string& hedef) const;
  SonHataMetni hata;

 private:
  mutable std::mutex mu_;
  UrunKaydi alanlar_;
};

class VeriPaketi {
 public:
  // A pushed record is kept as its saved line, so a large pack costs about its file's
  // size: no record structures, and no single text that is copied as it grows.
  void ekle(const VeriKaydi& kayit);
  // Calls f(record count, the lines in pieces) under the pack's lock, without copying.
  template <class F>
  decltype(auto) oku(F&& f) const {
    std::lock_guard kilit(mu_);
    return std::forward<F>(f)(sayi_, static_cast<const std::vector<std::string>&>(parcalar_));
  }
  SonHataMetni hata;

 private:
  mutable std::mutex mu_;
  std::size_t sayi_ = 0;
  std::vector<std::string> parcalar_;  // whole lines, about kParca bytes in each piece
};

}  // namespace varnik::sim
