#include "internal/api/handler.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/api/dogrulama.hpp"
#include "internal/api/durum_rotalari.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/koken.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/ret_gunlugu.hpp"
#include "internal/api/terazi_isi.hpp"
#include "internal/api/yanit.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/makine_adi.hpp"

namespace varnik::api {
namespace {

constexpr std::string_view kGonderRotasi = "POST /v1/terazi/urunler";
constexpr std::string_view kBilgiRotasi = "GET /v1/terazi/bilgi";
constexpr std::string_view kSilRotasi = "DELETE /v1/terazi/urunler";

// A scale route: validation under the memory guard too, since a body's products are
// built there.
template <class Rota>
auto korumali(std::string_view rota, Rota r) {
  return [rota, r = std::move(r)](http::HttpIstek& istek, std::string_view sorgu) {
    return bellekKorumali(rota, [&] { return r(istek, sorgu); },
                          [] { return http::Yonlendirme(yazBellekYetersiz()); });
  };
}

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
    return teraziIsi(kGonderRotasi, kayit_, IslemTuru::UrunGonder, std::move(terazi), urunSayisi,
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
    return teraziIsi(kBilgiRotasi, kayit_, IslemTuru::BilgiAl, std::move(terazi), std::nullopt,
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
    return teraziIsi(kSilRotasi, kayit_, IslemTuru::TumunuSil, std::move(terazi), std::nullopt,
                     [istemci = istemci_, hedef = std::move(*hedef)](const Baglam& baglam) {
      return istemci->TumunuSil(baglam, hedef.ip, hedef.port);
    });
  }

 private:
  model::Istemci* istemci_;
  std::shared_ptr<IslemKaydi> kayit_;
};

}  // namespace

http::Yonlendirici NewHandler(model::Istemci& istemci, model::KopruBilgisi kopru) {
  auto kayit = std::make_shared<IslemKaydi>();
  const Handler handler(istemci, kayit);
  auto rotalar = std::make_shared<http::Rotalar>();
  rotalar->ekle(kGonderRotasi, korumali(kGonderRotasi, [handler](http::HttpIstek& istek, std::string_view) {
    return handler.gonder(istek);
  }));
  rotalar->ekle(kBilgiRotasi, korumali(kBilgiRotasi, [handler](http::HttpIstek&, std::string_view sorgu) {
    return handler.bilgi(sorgu);
  }));
  rotalar->ekle(kSilRotasi, korumali(kSilRotasi, [handler](http::HttpIstek& istek, std::string_view) {
    return handler.sil(istek);
  }));
  durumRotalariniEkle(*rotalar, std::move(kayit), std::move(kopru));
  auto retGunlugu = std::make_shared<RetGunlugu>();
  return [rotalar = std::shared_ptr<const http::Rotalar>(std::move(rotalar)), adlar = makineAdlari(),
          retGunlugu](http::HttpIstek& istek) -> http::Yonlendirme {
    // Ahead of every route and of the body: a page of another site gets nothing else.
    if (baskaSiteIstegiMi(istek, adlar)) {
      retGunlugu->kaydet(istek);
      return yazBaskaSite();
    }
    return rotalar->yonlendir(istek);
  };
}

}  // namespace varnik::api
