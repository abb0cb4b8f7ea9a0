#pragma once
// Temporary files that could not be removed when their operation returned. On Windows a
// file that the library still holds open (a task abandoned after its grace) or that is
// marked read-only cannot be deleted; such a file is remembered here and removed later:
// when a late completion arrives, before the next scale operation, and at Close.
// Thread-safe: a late completion arrives on the library's thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "internal/ortak/hata.hpp"

namespace varnik::sdl {

// Removes a file, clearing its read-only mark first when that is what refuses it. A
// file that does not exist is removed already.
Durum dosyaKaldir(const std::string& yol);

class KalanDosyalar {
 public:
  using Kaldirici = std::function<Durum(const std::string& yol)>;
  explicit KalanDosyalar(Kaldirici kaldir = dosyaKaldir) : kaldir_(std::move(kaldir)) {}

  // Removes the file now; when that fails, remembers it for a later try.
  void kaldir(const std::string& yol);
  // Tries every remembered file again; returns how many are still left.
  std::size_t yenidenDene();
  std::size_t sayi() const;

 private:
  const Kaldirici kaldir_;
  mutable std::mutex mu_;
  std::vector<std::string> kalanlar_;
};

// At start: removes this system's own temporary files ("VARNIK_ERP_PAKET_",
// "VARNIK_ERP_INF_", "VARNIK_ERP_CLR_" + digits + ".txt") in the temporary folder that
// are older than `yas`, left by a killed process or a crash; returns how many went.
std::size_t eskiGeciciDosyalariSil();
// The same in the folder `klasor` (UTF-8), for files older than `yas`.
std::size_t eskiGeciciDosyalariSil(const std::string& klasor, std::chrono::seconds yas);

}  // namespace varnik::sdl
