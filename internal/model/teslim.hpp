#pragma once
// What the API needs of the road to the scales. Knows nothing of HTTP nor of the store: a
// job accepted now and delivered later to its scale, in the order of acceptance per
// scale, the questions the job routes ask, and the place of a synchronous request on the
// same road. The deliveries implement it (internal/teslim).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/model/model.hpp"
#include "internal/ortak/baglam.hpp"
#include "internal/ortak/hata.hpp"

namespace varnik::model {

enum class TeslimIslemi { UrunGonder, TumunuSil };
// A job's state moves forward only: bekliyor <-> calisiyor (a try that failed waits for
// the next one), then one of the three ends.
enum class TeslimDurumu { Bekliyor, Calisiyor, Tamamlandi, Basarisiz, Iptal };

using Zaman = std::chrono::system_clock::time_point;

// The outcome of a job's last try as its HTTP answer would have been.
struct TeslimSonucu {
  std::optional<unsigned> durum;  // none when the job ended without a try
  std::string hataMesaji;
  std::optional<std::int64_t> islenenKayitSayisi;
  std::optional<std::int64_t> atlananKayitSayisi = {};  // only when only changed products were asked for
};

struct TeslimIsi {
  std::string isNo;
  TeslimIslemi islem = TeslimIslemi::UrunGonder;
  std::string terazi;  // "ip:port"
  std::optional<std::int64_t> urunSayisi;  // sends only
  TeslimDurumu durum = TeslimDurumu::Bekliyor;
  Zaman kabul;
  std::int64_t denemeSayisi = 0;
  std::optional<Zaman> sonDeneme;
  std::optional<Zaman> sonrakiDeneme;  // while waiting
  std::optional<Zaman> bitis;
  std::optional<TeslimSonucu> sonuc;
};

// A request that has passed validation, to be kept and delivered.
struct TeslimIstegi {
  TeslimIslemi islem = TeslimIslemi::UrunGonder;
  std::string ip;  // canonical dotted-decimal
  int port = 0;
  std::string_view govde;  // the body as received, valid UTF-8; only read while accepting
  std::optional<std::int64_t> urunSayisi;
  std::optional<std::string> anahtar;  // Idempotency-Key
  // Only the products that differ from the scale's record go, decided at delivery.
  bool yalnizcaDegisenler = false;
};

struct TeslimKabulu {
  enum class Tur {
    Yeni,        // stored now
    Tekrar,      // the same key and request within the job's lifetime: nothing stored
    Cakisma,     // the same key with another request
  };
  Tur tur = Tur::Yeni;
  std::string isNo;
  TeslimDurumu durum = TeslimDurumu::Bekliyor;
};

struct IsFiltresi {
  std::optional<TeslimDurumu> durum;
  std::optional<std::string> terazi;
  std::size_t limit = 50;
};

struct TeslimIptali {
  enum class Tur { Bulunamadi, Iptal, Olmaz };  // Olmaz: running or finished
  Tur tur = Tur::Bulunamadi;
  std::optional<TeslimIsi> is;
};

struct TeraziTeslimleri {
  std::string terazi;
  std::int64_t bekleyen = 0;
  std::optional<Zaman> enEski;
  std::optional<Zaman> sonrakiDeneme;
  std::string sonMesaj;
  std::int64_t basarisiz = 0;  // failed jobs of the last days
};

struct TeslimOzeti {
  std::optional<std::int64_t> bekleyen = 0;  // none while the store cannot be read
  std::int64_t basarisiz = 0;
  std::optional<Zaman> enEskiBekleyen;
  std::vector<TeraziTeslimleri> teraziler;
  std::optional<std::string> depoHatasi;  // the store cannot be used: why
};

// An answer given later, from another thread, exactly once.
template <class T>
using Bildirim = std::function<void(Sonuclu<T>)>;

// A synchronous request's place on the road to its scale. While it lives, no stored try
// begins: callers go first. Destroyed once the request has been answered or refused.
class TeraziSirasi {
 public:
  virtual ~TeraziSirasi() = default;

  // The request's one scale operation: `islem` runs holding the library's turn, under
  // `ctx`, once each stored job of the scale that goes ahead of it has been delivered
  // (each as an item of its own, with its own deadline, which `ctx` does not cancel).
  // `islem` returns whether the scale answered well. An error means that `islem` did not
  // run: `ctx` ended, the road is closed for the stop, or an earlier job of the scale
  // could not be delivered now (its number and reason in the text).
  virtual Durum calistir(const Baglam& ctx, const std::function<bool(const Baglam&)>& islem) = 0;
};

class Teslimat {
 public:
  virtual ~Teslimat() = default;

  // Commits the job before it returns. An error means nothing was stored (the store
  // cannot be used, or its limits are reached); its text follows "teslim deposu: ".
  virtual Sonuclu<TeslimKabulu> kabulEt(const TeslimIstegi& istek) = 0;

  virtual Sonuclu<std::optional<TeslimIsi>> getir(std::string_view isNo) = 0;
  // Newest first.
  virtual Sonuclu<std::vector<TeslimIsi>> listele(const IsFiltresi& filtre) = 0;
  virtual Sonuclu<TeslimIptali> iptalEt(std::string_view isNo) = 0;

  // The same four for the HTTP I/O threads: they hand the work over and return at once;
  // `bildir` is called exactly once, from the deliveries' own thread, after the commit.
  // `govdeSahibi` keeps istek.govde valid until then.
  virtual void kabulEt(TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi,
                       Bildirim<TeslimKabulu> bildir) = 0;
  virtual void getir(std::string isNo, Bildirim<std::optional<TeslimIsi>> bildir) = 0;
  virtual void listele(IsFiltresi filtre, Bildirim<std::vector<TeslimIsi>> bildir) = 0;
  virtual void iptalEt(std::string isNo, Bildirim<TeslimIptali> bildir) = 0;
  // Answers at once; never waits for a scale.
  virtual TeslimOzeti ozet() = 0;

  // The place of a synchronous request on the road to its scale, taken when it passes
  // validation (see TeraziSirasi). `teslimlerOnce`: a send or a clear, which the scale's
  // stored jobs accepted before this moment go ahead of; an information query passes
  // them. Never waits.
  virtual std::unique_ptr<TeraziSirasi> siraAl(const std::string& ip, int port, bool teslimlerOnce) = 0;
};

}  // namespace varnik::model
