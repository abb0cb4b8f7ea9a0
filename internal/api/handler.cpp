#include "internal/api/handler.hpp"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "internal/api/dogrulama.hpp"
#include "internal/api/durum_rotalari.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/kayitli_is.hpp"
#include "internal/api/kayitlar.hpp"
#include "internal/api/kapi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/yanit.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/makine_adi.hpp"

namespace varnik::api {
namespace {

// An allocation that fails while a request is served says that the process is short of
// memory at this moment, not that the request is wrong: it is answered as a service not
// ready, with one log line, and the server goes on serving. What a route was building
// (the body's products) is freed as the exception leaves it, before the answer is made;
// the products of a send that fails in its deferred work go with the work, once answered.
void bellekYetersizLogla(std::string_view rota) noexcept {
  try {
    loglaf("api: {}: {}", rota, kBellekYetersiz);
  } catch (...) {
    // Not even the log line fits: the answer still goes out.
  }
}

// Around a route: the answer itself.
template <class Islev>
auto bellekKorumali(std::string_view rota, const Islev& islev) -> decltype(islev()) {
  try {
    return islev();
  } catch (const std::bad_alloc&) {
    bellekYetersizLogla(rota);
    return yazBellekYetersiz();
  }
}

// Around a scale operation: an error value, which the answer turns into the same 503 and
// the operation record then shows as answered.
template <class Islev>
auto bellekYetmezseHata(std::string_view rota, const Islev& islev) -> decltype(islev()) {
  try {
    return islev();
  } catch (const std::bad_alloc&) {
    bellekYetersizLogla(rota);
    return hataDon(kBellekYetersiz);
  }
}

// The recorded work, guarded too where it writes the answer and the record, whether it
// runs or is refused.
http::ErtelenmisIs kayitliVeKorumali(std::string_view rota, http::ErtelenmisIs is) {
  auto kayitli = std::make_shared<const http::ErtelenmisIs>(std::move(is));
  return http::ErtelenmisIs(
      [rota, kayitli](const Baglam& istekBaglami) {
        return bellekKorumali(rota, [&] { return (*kayitli)(istekBaglami); });
      },
      [rota, kayitli](const Hata& neden) {
        return bellekKorumali(rota, [&] {
          if (auto yanit = kayitli->reddet(neden)) return std::move(*yanit);
          return yazServisHazirDegil(neden);
        });
      });
}

constexpr std::string_view kGonderRotasi = "POST /v1/terazi/urunler";
constexpr std::string_view kBilgiRotasi = "GET /v1/terazi/bilgi";
constexpr std::string_view kSilRotasi = "DELETE /v1/terazi/urunler";

class Handler {
 public:
  Handler(model::Istemci& istemci, std::shared_ptr<IslemKaydi> kayit)
      : istemci_(&istemci), kayit_(std::move(kayit)) {}

  http::Yonlendirme gonder(http::HttpIstek& istek) const {
    gonderIstek govde;
    // Each product is prepared as soon as it is read; the answers still come in their
    // order: the body, the address, an empty list, then the first product that failed.
    UrunHazirlayici hazirlayici;
    if (auto okundu = okuJSON(istek, govde, hazirlayici); !okundu) return yazHata(okundu.error().metin());
    // Nothing reads the body past decoding; a body near the limit would otherwise stay
    // beside its products until the request ends.
    std::string().swap(istek.govde);
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());
    // Ahead of any product's own failure and of the client, whose wording of this case
    // thus never reaches a caller.
    if (hazirlayici.sayi() == 0) return yazHata(kUrunListesiBos);
    if (const auto& hata = hazirlayici.hata()) return yazHata(hata->metin());
    // Shared rather than copied: the work is a std::function, which must be copyable.
    auto urunler = std::make_shared<const model::UrunListesi>(std::move(hazirlayici).urunler());

    // Taken before the work's captures move the address and the list away.
    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    const std::size_t urunSayisi = urunler->size();
    return teraziIsi(kGonderRotasi, IslemTuru::UrunGonder, std::move(terazi), urunSayisi,
                     [istemci = istemci_, hedef = std::move(*hedef),
                      urunler = std::move(urunler)](const Baglam& baglam) {
      return istemci->UrunGonder(baglam, hedef.ip, hedef.port, *urunler);
    });
  }

  http::Yonlendirme bilgi(std::string_view sorgu) const {
    // The port is tested first here, the reverse of the body routes.
    const auto port = portMetin(http::sorguDegeri(sorgu, "port"));
    if (!port) return yazHata(port.error().metin());
    auto hedef = adres(http::sorguDegeri(sorgu, "ip"), *port);
    if (!hedef) return yazHata(hedef.error().metin());

    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    return teraziIsi(kBilgiRotasi, IslemTuru::BilgiAl, std::move(terazi), std::nullopt,
                     [istemci = istemci_, hedef = std::move(*hedef)](const Baglam& baglam) {
      return istemci->BilgiAl(baglam, hedef.ip, hedef.port);
    });
  }

  http::Yonlendirme sil(const http::HttpIstek& istek) const {
    adresIstek govde;
    if (auto okundu = okuJSON(istek, govde); !okundu) return yazHata(okundu.error().metin());
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());

    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    return teraziIsi(kSilRotasi, IslemTuru::TumunuSil, std::move(terazi), std::nullopt,
                     [istemci = istemci_, hedef = std::move(*hedef)](const Baglam& baglam) {
      return istemci->TumunuSil(baglam, hedef.ip, hedef.port);
    });
  }

 private:
  // The scale work of a request that has passed validation: its deadline counts from now,
  // so time spent queued behind other requests counts against it, and the record follows
  // it until it is answered.
  // Memory running out inside the operation becomes an error value, answered and
  // recorded like any other operation not carried out.
  template <class Islem>
  http::ErtelenmisIs teraziIsi(std::string_view rota, IslemTuru tur, std::string terazi,
                               std::optional<std::size_t> urunSayisi, Islem islem) const {
    auto korumali = [rota, islem = std::move(islem)](const Baglam& baglam) {
      return bellekYetmezseHata(rota, [&] { return islem(baglam); });
    };
    return kayitliVeKorumali(rota, kayitliIs(kayit_, tur, std::move(terazi), urunSayisi,
                                             Baglam::Saat::now() + islemSure, std::move(korumali)));
  }

  model::Istemci* istemci_;
  std::shared_ptr<IslemKaydi> kayit_;
};

}  // namespace

http::Yonlendirici NewHandler(model::Istemci& istemci, model::KopruBilgisi kopru, ErisimAyarlari erisim) {
  auto kayit = std::make_shared<IslemKaydi>();
  const Handler handler(istemci, kayit);
  auto rotalar = std::make_shared<http::Rotalar>();
  rotalar->ekle(kGonderRotasi, [handler](http::HttpIstek& istek, std::string_view) {
    return bellekKorumali(kGonderRotasi, [&] { return handler.gonder(istek); });
  });
  rotalar->ekle(kBilgiRotasi, [handler](http::HttpIstek&, std::string_view sorgu) {
    return bellekKorumali(kBilgiRotasi, [&] { return handler.bilgi(sorgu); });
  });
  rotalar->ekle(kSilRotasi, [handler](http::HttpIstek& istek, std::string_view) {
    return bellekKorumali(kSilRotasi, [&] { return handler.sil(istek); });
  });
  kopru.anahtarGerekli = erisim.anahtar.has_value();
  kopru.izinliKokenler = erisim.izinliKokenler;
  durumRotalariniEkle(*rotalar, std::move(kayit), std::move(kopru));
  auto kapi = std::make_shared<Kapi>(std::move(erisim), makineAdlari());
  return [rotalar = std::shared_ptr<const http::Rotalar>(std::move(rotalar)), kapi](http::HttpIstek& istek) {
    // Ahead of every route and of the body's decoding.
    return kapi->gecir(istek, *rotalar);
  };
}

}  // namespace varnik::api
