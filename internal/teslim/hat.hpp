#pragma once
// The library's one turn. Whatever reaches a scale holds it, one operation at a time:
// a caller's operation, or a stored job's try. Callers go first: a try takes the turn
// only while no caller waits for the library, a caller waiting from the moment its
// request passed validation until it has been answered. Once closed for the stop, no
// turn is given any more, so nothing reaches a scale after the client's close.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "internal/ortak/baglam.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::teslim {

inline constexpr const char* kYolKapandi = "sunucu kapanıyor";

class KutuphaneHatti {
 public:
  // The turn while it is held; given back on destruction.
  class Sira {
   public:
    Sira(Sira&& o) noexcept : hat_(std::exchange(o.hat_, nullptr)) {}
    Sira& operator=(Sira&&) = delete;
    ~Sira();

   private:
    friend class KutuphaneHatti;
    explicit Sira(KutuphaneHatti* hat) : hat_(hat) {}
    KutuphaneHatti* hat_;
  };

  KutuphaneHatti() = default;
  KutuphaneHatti(const KutuphaneHatti&) = delete;
  KutuphaneHatti& operator=(const KutuphaneHatti&) = delete;

  // A caller begins or ends waiting for the library.
  void cagiranGeldi();
  void cagiranGitti();
  bool cagiranBekliyor() const;

  // A caller's turn, as soon as the library is free; an error when `ctx` ends first or
  // the line is closed.
  Sonuclu<Sira> cagiranIcinAl(const Baglam& ctx);
  // A try's turn, once the library is free and no caller waits; nothing when `dur` fires
  // or the line is closed first.
  std::optional<Sira> denemeIcinAl(std::stop_token dur);

  // Closed: no turn is given any more. Returns once the turn held now is given back.
  void kapat();

 private:
  void birak();

  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  bool tutuluyor_ = false;
  std::size_t cagiran_ = 0;
  bool kapali_ = false;
};

}  // namespace varnik::teslim
