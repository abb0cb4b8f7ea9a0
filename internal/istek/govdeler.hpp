#pragma once
// What a request body decodes into. Field names follow the JSON keys; the keys themselves
// live beside the reader, a product's beside its fields in model::herAlan.

#include <cstddef>
#include <cstdint>
#include <string>

#include "internal/model/model.hpp"

namespace varnik::istek {

// One element of "urunler", exactly as received: trimming and defaults are the job of
// hazirlaUrun. The price holds the exact text of a JSON number, or is empty.
struct urunIstek : model::UrunAlanlari<std::string> {};

// Body of "DELETE /v1/terazi/urunler".
struct adresIstek {
  std::string IP;
  std::int32_t Port = 0;  // 0 (or missing) means the default port
};

// Takes the elements of "urunler" one at a time, each as soon as it has been decoded: a
// body of many tiny products must not be held as received records all at once.
class UrunAlici {
 public:
  // A list begins and whatever came before it is void: a later "urunler" key, or a null
  // one, replaces an earlier list, and a body read again starts over.
  virtual void yeniListe() = 0;
  // The next element, in request order; a null element arrives as an empty record.
  virtual void ekle(urunIstek&& urun) = 0;

 protected:
  ~UrunAlici() = default;
};

// Body of "POST /v1/terazi/urunler". Its "urunler" go to an UrunAlici while the body is
// read instead of into the record.
struct gonderIstek {
  std::string IP;
  std::int32_t Port = 0;
};

}  // namespace varnik::istek
