#pragma once
// What the API needs of a scale client. Knows nothing of HTTP: records, the deadline
// context and the three operations.

#include <cstdint>
#include <string>

#include "internal/model/model.hpp"
#include "internal/model/urun_listesi.hpp"
#include "internal/ortak/baglam.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::model {

class Istemci {
 public:
  virtual ~Istemci() = default;

  // An error means the operation was not carried out (answered 503); a record whose
  // Basarili is false means the scale or its data failed (answered 502). `ip` is
  // dotted-decimal IPv4 text, `port` lies in 1..65535, `urunler` is never empty.
  virtual Sonuclu<Bilgi> BilgiAl(const Baglam& ctx, const std::string& ip, int port) = 0;
  virtual Sonuclu<Sonuc> TumunuSil(const Baglam& ctx, const std::string& ip, int port) = 0;
  virtual Sonuclu<Sonuc> UrunGonder(const Baglam& ctx, const std::string& ip, int port,
                                    const UrunListesi& urunler) = 0;
};

}  // namespace varnik::model
