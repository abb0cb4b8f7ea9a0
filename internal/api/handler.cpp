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

class Handler {
 public:
  explicit Handler(model::Istemci& istemci) : istemci_(&istemci) {}

  Yonlendirme gonder(HttpIstek& istek) const {
    gonderIstek govde;
    if (auto okundu = okuJSON(istek, govde); !okundu) return yazHata(okundu.error().metin());
    // Nothing reads the body past decoding; a body near the limit would otherwise stay
    // beside its products until the request ends.
    std::string().swap(istek.govde);
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());
    // Before any product is looked at, so the client's own wording of this case never
    // reaches a caller.
    if (govde.Urunler.empty()) return yazHata(kUrunListesiBos);

    std::vector<model::Urun> urunler;
    urunler.reserve(govde.Urunler.size());
    for (std::size_t i = 0; i < govde.Urunler.size(); ++i) {
      // Consumed: each product's texts move on instead of being copied.
      auto urun = hazirlaUrun(std::move(govde.Urunler[i]));
      if (!urun) {
        return yazHata(Hata::sar("urunler[" + std::to_string(i) + "]", std::move(urun.error())).metin());
      }
      urunler.push_back(std::move(*urun));
    }

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef),
                         urunler = std::move(urunler)](const Baglam& istekBaglami) {
      const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
      return yazSonuc(istemci->UrunGonder(baglam, hedef.ip, hedef.port, urunler));
    });
  }

  Yonlendirme bilgi(std::string_view sorgu) const {
    // The port is tested first here, the reverse of the body routes.
    const auto port = portMetin(sorguDegeri(sorgu, "port"));
    if (!port) return yazHata(port.error().metin());
    auto hedef = adres(sorguDegeri(sorgu, "ip"), *port);
    if (!hedef) return yazHata(hedef.error().metin());

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& istekBaglami) {
      const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
      return yazBilgi(istemci->BilgiAl(baglam, hedef.ip, hedef.port));
    });
  }

  Yonlendirme sil(const HttpIstek& istek) const {
    adresIstek govde;
    if (auto okundu = okuJSON(istek, govde); !okundu) return yazHata(okundu.error().metin());
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& istekBaglami) {
      const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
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
