#include "internal/api/handler.hpp"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "internal/api/dogrulama.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/kayitlar.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/sorgu.hpp"
#include "internal/api/yanit.hpp"
#include "internal/api/yonlendirici.hpp"
#include "internal/ortak/log.hpp"

namespace varnik::api {
namespace {

// An allocation that fails while a request is served says that the process is short of
// memory at this moment, not that the request is wrong: it is answered as a service not
// ready, with one log line, and the server goes on serving. What a route was building
// (the body's products) is freed as the exception leaves it, before the answer is made;
// the products of a send that fails in its deferred work go with the work, once answered.
template <class Islev>
auto bellekKorumali(std::string_view rota, const Islev& islev) -> decltype(islev()) {
  try {
    return islev();
  } catch (const std::bad_alloc&) {
    try {
      loglaf("api: {}: {}", rota, kBellekYetersiz);
    } catch (...) {
      // Not even the log line fits: the answer still goes out.
    }
    return yazBellekYetersiz();
  }
}

constexpr std::string_view kGonderRotasi = "POST /v1/terazi/urunler";
constexpr std::string_view kBilgiRotasi = "GET /v1/terazi/bilgi";
constexpr std::string_view kSilRotasi = "DELETE /v1/terazi/urunler";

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
    // Shared rather than copied: the work is a std::function, which must be copyable.
    auto urunler = std::make_shared<const model::UrunListesi>(std::move(hazirlayici).urunler());

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef),
                         urunler = std::move(urunler)](const Baglam& istekBaglami) {
      return bellekKorumali(kGonderRotasi, [&] {
        const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
        return yazSonuc(istemci->UrunGonder(baglam, hedef.ip, hedef.port, *urunler));
      });
    });
  }

  Yonlendirme bilgi(std::string_view sorgu) const {
    // The port is tested first here, the reverse of the body routes.
    const auto port = portMetin(sorguDegeri(sorgu, "port"));
    if (!port) return yazHata(port.error().metin());
    auto hedef = adres(sorguDegeri(sorgu, "ip"), *port);
    if (!hedef) return yazHata(hedef.error().metin());

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& istekBaglami) {
      return bellekKorumali(kBilgiRotasi, [&] {
        const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
        return yazBilgi(istemci->BilgiAl(baglam, hedef.ip, hedef.port));
      });
    });
  }

  Yonlendirme sil(const HttpIstek& istek) const {
    adresIstek govde;
    if (auto okundu = okuJSON(istek, govde); !okundu) return yazHata(okundu.error().metin());
    auto hedef = adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());

    return ErtelenmisIs([istemci = istemci_, hedef = std::move(*hedef)](const Baglam& istekBaglami) {
      return bellekKorumali(kSilRotasi, [&] {
        const Baglam baglam = Baglam::sureli(istekBaglami, islemSure);
        return yazSonuc(istemci->TumunuSil(baglam, hedef.ip, hedef.port));
      });
    });
  }

 private:
  model::Istemci* istemci_;
};

}  // namespace

Yonlendirici NewHandler(model::Istemci& istemci) {
  const Handler handler(istemci);
  auto rotalar = std::make_shared<Rotalar>();
  rotalar->ekle(kGonderRotasi, [handler](HttpIstek& istek, std::string_view) {
    return bellekKorumali(kGonderRotasi, [&] { return handler.gonder(istek); });
  });
  rotalar->ekle(kBilgiRotasi, [handler](HttpIstek&, std::string_view sorgu) {
    return bellekKorumali(kBilgiRotasi, [&] { return handler.bilgi(sorgu); });
  });
  rotalar->ekle(kSilRotasi, [handler](HttpIstek& istek, std::string_view) {
    return bellekKorumali(kSilRotasi, [&] { return handler.sil(istek); });
  });
  return [rotalar = std::shared_ptr<const Rotalar>(std::move(rotalar))](HttpIstek& istek) {
    return rotalar->yonlendir(istek);
  };
}

}  // namespace varnik::api
