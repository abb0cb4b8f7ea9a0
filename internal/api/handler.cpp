#include "internal/api/handler.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/api/dogrulama.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/kayitlar.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/sorgu.hpp"
#include "internal/api/yanit.hpp"
#include "internal/api/yonlendirici.hpp"

namespace varnik::api {
namespace {

// The scale work of a request that has passed validation. Its deadline counts from now,
// so time spent queued behind other requests counts against it; a request that is never
// run gets the answer of an operation not carried out.
template <class Is>
ErtelenmisIs teraziIsi(Is is) {
  const auto sonAn = Baglam::Saat::now() + islemSure;
  return ErtelenmisIs(
      [is = std::move(is), sonAn](const Baglam& istekBaglami) { return is(Baglam::sonAnli(istekBaglami, sonAn)); },
      [](const Hata& neden) { return yazServisHazirDegil(neden); });
}

class Handler {
 public:
  explicit Handler(model::Istemci& istemci) : istemci_(&istemci) {}

  Yonlendirme gonder(HttpIstek& istek) const {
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
    std::vector<model::Urun> urunler = std::move(hazirlayici).urunler();

    return teraziIsi([istemci = istemci_, hedef = std::move(*hedef),
                      urunler = std::move(urunler)](const Baglam& baglam) {
      return yazSonuc(istemci->UrunGonder(baglam, hedef.ip, hedef.port, urunler));
    });
  }

  Yonlendirme bilgi(std::string_view sorgu) const {
    // The port is tested first here, the reverse of the body routes.
    const auto port = portMetin(sorguDegeri(sorgu, "port"));
    if (!port) return yazHata(port.error().metin());
    auto hedef = adres(sorguDegeri(sorgu, "ip"), *port);
    if (!hedef) return yazHata(hedef.error().metin());

    return teraziIsi([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& baglam) {
      return yazBilgi(istemci->BilgiAl(baglam, hedef.ip, hedef.port));
    });
  }

  Yonlendirme sil(const HttpIstek& istek) const {
    adresIstek govde;
    if (auto okundu = okuJSON(istek, govde); !okundu) return yazHata(okundu.error().metin());
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());

    return teraziIsi([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& baglam) {
      return yazSonuc(istemci->TumunuSil(baglam, hedef.ip, hedef.port));
    });
  }

 private:
  model::Istemci* istemci_;
};

}  // namespace

Yonlendirici NewHandler(model::Istemci& istemci) {
  const Handler handler(istemci);
  auto rotalar = std::make_shared<Rotalar>();
  rotalar->ekle("POST /v1/terazi/urunler",
                [handler](HttpIstek& istek, std::string_view) { return handler.gonder(istek); });
  rotalar->ekle("GET /v1/terazi/bilgi",
                [handler](HttpIstek&, std::string_view sorgu) { return handler.bilgi(sorgu); });
  rotalar->ekle("DELETE /v1/terazi/urunler",
                [handler](HttpIstek& istek, std::string_view) { return handler.sil(istek); });
  return [rotalar = std::shared_ptr<const Rotalar>(std::move(rotalar))](HttpIstek& istek) {
    return rotalar->yonlendir(istek);
  };
}

}  // namespace varnik::api
