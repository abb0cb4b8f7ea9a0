#pragma once
// One try of a stored job: its body decoded and validated as a request's is, then the
// one scale operation, and what the outcome means for the job: delivered, to be tried
// again (the library or its agent unavailable, the scale refusing, unreachable, silent, a
// deadline), or never to succeed (the body no longer decodes or validates, the library
// refused to build the pack of its products).

#include <chrono>
#include <cstdint>

#include "internal/model/istemci.hpp"
#include "internal/model/teslim.hpp"
#include "internal/ortak/baglam.hpp"
#include "internal/teslim/ayna.hpp"
#include "internal/teslim/depo.hpp"

namespace varnik::teslim {

enum class DenemeTuru { Teslim, Yeniden, Kalici };

struct DenemeSonucu {
  Sonuclu<model::Sonuc> sonuc;
  DenemeTuru tur = DenemeTuru::Yeniden;
  // With the scales' record: the products that went, for the record to hold once the job
  // is delivered (none for a clear).
  std::shared_ptr<const model::UrunListesi> gidenler = {};
};

// A try's deadline fits its body: 10 s, and 1 s more for each MiB begun.
std::chrono::milliseconds denemeSuresi(std::int64_t govdeBoyu);

// With `ayna`, the try runs under the record: what to leave out is decided now, against
// the record of this moment, and the products that go are made unknown first.
DenemeSonucu isiDene(model::Istemci& istemci, BaslayanIs& is, const Baglam& ctx, TeraziAynasi* ayna = nullptr);
// A try that never reached the library (the scale did not accept a connection).
DenemeSonucu denenmedi(Hata neden);

// The outcome as the job keeps it: the status and message its answer would have had.
model::TeslimSonucu sonucKaydi(const Sonuclu<model::Sonuc>& sonuc);
// Why the try did not deliver, in words for a caller waiting behind it: the scale's or
// the error's own text.
std::string denemeNedeni(const Sonuclu<model::Sonuc>& sonuc);

}  // namespace varnik::teslim
