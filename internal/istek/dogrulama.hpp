#pragma once
// Validation of what a request names: the scale's address and port, and each product.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/istek/govdeler.hpp"
#include "internal/model/model.hpp"
#include "internal/model/urun_listesi.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::istek {

inline constexpr int kVarsayilanPort = 4001;

// Where the scale is: dotted-decimal IPv4 text and a port in 1..65535.
struct TeraziAdresi {
  std::string ip;
  int port = 0;
};

// 0 -> 4001; 1..65535 unchanged; anything else is refused.
Sonuclu<int> portCoz(std::int32_t port);

// A port from the query string: trimmed, blank -> 4001, otherwise an optional sign and
// decimal digits within 32 bits, then portCoz.
Sonuclu<int> portMetin(std::string_view metin);

// The address is tested before the port: a request with both wrong hears about the address.
Sonuclu<TeraziAdresi> adres(std::string_view ip, std::int32_t port);

// One product request made into the record the scale link writes.
Sonuclu<model::Urun> hazirlaUrun(const urunIstek& istek);

// The elements of "urunler" prepared by the rules of hazirlaUrun as the decoder hands
// them over, straight into the compact list, so no element is held as received once it
// has been read. From the first element that fails on, nothing more is kept: no product
// is sent then, and the rest are only counted. The request's texts are only read, so the
// decoder may use their buffers again for the next element.
class UrunHazirlayici final : public UrunAlici {
 public:
  void yeniListe() override;
  void ekle(urunIstek&& urun) override;

  // Elements in the list, the failing one and those after it included.
  std::size_t sayi() const noexcept { return sayi_; }
  // The first failure, as "urunler[N]: <message>" with N counted from 0.
  const std::optional<Hata>& hata() const noexcept { return hata_; }
  // The prepared products in request order: all of them when hata() is empty.
  model::UrunListesi urunler() && { return std::move(urunler_); }

 private:
  model::UrunListesi urunler_;
  std::size_t sayi_ = 0;
  std::optional<Hata> hata_;
};

}  // namespace varnik::istek
