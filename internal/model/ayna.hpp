#pragma once
// What the API needs of the record of what each scale confirmed. Knows nothing of HTTP
// nor of the store: a synchronous send or clear run under the record, and the questions
// the record's routes ask. The deliveries implement it (internal/teslim), since the
// record lives in their store and a stored job's outcome and its record change are one
// transaction.
//
// The record holds, per scale (IPv4 address and port) and PLU number, only what the scale
// confirmed since the bridge last sent that product: an operation that did not end 200
// leaves its products unknown, and when in doubt a product is sent.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/model/model.hpp"
#include "internal/model/teslim.hpp"
#include "internal/model/urun_listesi.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::model {

// One product as the scale confirmed it.
struct KayitliUrun {
  // Its fields as the scale was given them (defaults filled in, texts as the code page
  // carried them): a JSON object with the request's keys.
  std::string alanlarJson;
  Zaman teslimZamani;
  std::optional<std::string> isNo;  // the stored job that sent it; none for a synchronous send
};

// One scale the record knows.
struct TeraziKaydi {
  std::string terazi;  // "ip:port"
  std::int64_t urunSayisi = 0;
  std::optional<Zaman> sonGonderim;
  std::optional<Zaman> sonSilme;
};

struct KayitFiltresi {
  std::optional<std::string> pluNo;
  std::size_t limit = 100;
};

class Ayna {
 public:
  virtual ~Ayna() = default;

  // A synchronous send under the record: `gonder` runs with the products that go. With
  // `yalnizcaDegisenler`, those whose every field equals the scale's fresh record are left
  // out and counted in the result's AtlananKayitSayisi (set only when the record could be
  // consulted); when nothing is left `gonder` does not run. The record is brought up to
  // date before this returns.
  virtual Sonuclu<Sonuc> urunGonder(const std::string& ip, int port, const UrunListesi& urunler,
                                    bool yalnizcaDegisenler,
                                    const std::function<Sonuclu<Sonuc>(const UrunListesi&)>& gonder) = 0;
  // A synchronous clear under the record: the scale's record is empty afterwards.
  virtual Sonuclu<Sonuc> tumunuSil(const std::string& ip, int port, const std::function<Sonuclu<Sonuc>()>& sil) = 0;

  // The questions of the record's routes; each answers through `bildir`, exactly once,
  // never waiting on the caller's thread (from the store's thread, or at once when nothing
  // was ever stored).
  // The scales the record knows, by address.
  virtual void teraziler(Bildirim<std::vector<TeraziKaydi>> bildir) = 0;
  // One scale's products by PLU number; none when the record does not know the scale.
  virtual void urunler(std::string ip, int port, KayitFiltresi filtre,
                       Bildirim<std::optional<std::vector<KayitliUrun>>> bildir) = 0;
  // Forgets one scale: its next send goes out whole. False when it was not known.
  virtual void unut(std::string ip, int port, Bildirim<bool> bildir) = 0;
};

}  // namespace varnik::model
