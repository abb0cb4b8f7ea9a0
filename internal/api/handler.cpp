#include "internal/api/handler.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/api/ayna_rotalari.hpp"
#include "internal/istek/dogrulama.hpp"
#include "internal/api/durum_rotalari.hpp"
#include "internal/istek/govde_metni.hpp"
#include "internal/api/govdeler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/istek/json_oku.hpp"
#include "internal/erisim/kapi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/ret_kaydi.hpp"
#include "internal/api/terazi_isi.hpp"
#include "internal/istek/tercih.hpp"
#include "internal/api/teslim_rotalari.hpp"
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
  Handler(model::Istemci& istemci, std::shared_ptr<IslemKaydi> kayit, model::Teslimat* teslim, model::Ayna* ayna)
      : istemci_(&istemci), kayit_(std::move(kayit)), teslim_(teslim), ayna_(ayna) {}

  http::Yonlendirme gonder(http::HttpIstek& istek) const {
    istek::gonderIstek govde;
    // Each product is prepared as soon as it is read; the answers still come in their
    // order: the body, the address, an empty list, then the first product that failed.
    istek::UrunHazirlayici hazirlayici;
    if (auto okundu = istek::okuJSON(istek, govde, hazirlayici); !okundu) return yazGovdeHatasi(okundu.error());
    const bool saklanacak = eszamansizMi(istek);
    // Nothing reads the body past decoding, unless it is stored; a body near the limit
    // would otherwise stay beside its products until the request ends.
    if (!saklanacak) std::string().swap(istek.govde);
    auto hedef = istek::adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());
    // Ahead of any product's own failure and of the client, whose wording of this case
    // thus never reaches a caller.
    if (hazirlayici.sayi() == 0) return yazHata(kUrunListesiBos);
    if (const auto& hata = hazirlayici.hata()) return yazHata(hata->metin());
    if (saklanacak) {
      // Only the body is stored; the prepared products go before the store writes it, so
      // the body and its products are never held beside the store's own buffers.
      const auto sayi = static_cast<std::int64_t>(hazirlayici.sayi());
      { const model::UrunListesi atilan = std::move(hazirlayici).urunler(); }
      return teslimeAl(istek, model::TeslimIslemi::UrunGonder, *hedef, sayi, yalnizcaDegisenlerMi(istek));
    }
    // Shared rather than copied: the work is a std::function, which must be copyable.
    auto urunler = std::make_shared<const model::UrunListesi>(std::move(hazirlayici).urunler());

    // Taken before the work's captures move the address and the list away.
    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    const std::size_t urunSayisi = urunler->size();
    // With the record the send runs under it: it is consulted right before the products
    // go, behind the scale's stored jobs, and brought up to date before the answer.
    return teraziIsi(kGonderRotasi, kayit_, IslemTuru::UrunGonder, std::move(terazi), urunSayisi,
                     yolda<model::Sonuc>([istemci = istemci_, ayna = ayna_, yalnizca = yalnizcaDegisenlerMi(istek),
                                          hedef = *hedef, urunler = std::move(urunler)](const Baglam& baglam) {
                       if (ayna == nullptr) return istemci->UrunGonder(baglam, hedef.ip, hedef.port, *urunler);
                       return ayna->urunGonder(hedef.ip, hedef.port, *urunler, yalnizca,
                                               [&](const model::UrunListesi& gidecek) {
                                                 return istemci->UrunGonder(baglam, hedef.ip, hedef.port, gidecek);
                                               });
                     }, *hedef, true));
  }

  http::Yonlendirme bilgi(std::string_view sorgu) const {
    // The port is tested first here, the reverse of the body routes.
    const auto port = istek::portMetin(http::sorguDegeri(sorgu, "port"));
    if (!port) return yazHata(port.error().metin());
    auto hedef = istek::adres(http::sorguDegeri(sorgu, "ip"), *port);
    if (!hedef) return yazHata(hedef.error().metin());

    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    // A query changes nothing on the scale: it passes the scale's stored jobs.
    return teraziIsi(kBilgiRotasi, kayit_, IslemTuru::BilgiAl, std::move(terazi), std::nullopt,
                     yolda<model::Bilgi>([istemci = istemci_, hedef = *hedef](const Baglam& baglam) {
                       return istemci->BilgiAl(baglam, hedef.ip, hedef.port);
                     }, *hedef, false));
  }

  http::Yonlendirme sil(http::HttpIstek& istek) const {
    istek::adresIstek govde;
    if (auto okundu = istek::okuJSON(istek, govde); !okundu) return yazGovdeHatasi(okundu.error());
    auto hedef = istek::adres(govde.IP, govde.Port);
    if (!hedef) return yazHata(hedef.error().metin());
    if (eszamansizMi(istek)) return teslimeAl(istek, model::TeslimIslemi::TumunuSil, *hedef, std::nullopt, false);

    std::string terazi = teraziAdi(hedef->ip, hedef->port);
    return teraziIsi(kSilRotasi, kayit_, IslemTuru::TumunuSil, std::move(terazi), std::nullopt,
                     yolda<model::Sonuc>([istemci = istemci_, ayna = ayna_, hedef = *hedef](const Baglam& baglam) {
                       if (ayna == nullptr) return istemci->TumunuSil(baglam, hedef.ip, hedef.port);
                       return ayna->tumunuSil(hedef.ip, hedef.port,
                                              [&] { return istemci->TumunuSil(baglam, hedef.ip, hedef.port); });
                     }, *hedef, true));
  }

 private:
  // "Prefer: respond-async" asks for a stored delivery; without deliveries the request is
  // answered as every other.
  bool eszamansizMi(const http::HttpIstek& istek) const {
    return teslim_ != nullptr && istek::eszamansizIsteniyor(istek.prefer);
  }

  // "Prefer: yalnizca-degisenler" asks to leave out what the scale's record shows
  // unchanged; without the record it is ignored, as an unknown preference is.
  bool yalnizcaDegisenlerMi(const http::HttpIstek& istek) const {
    return ayna_ != nullptr && istek::yalnizcaDegisenlerIsteniyor(istek.prefer);
  }

  // A valid request committed to the store before it is answered: 202, or 409 for a key
  // that came with another request, or 503 when the store cannot take it. The answer
  // comes from the store's thread once the commit is done; the I/O thread goes on.
  http::Yonlendirme teslimeAl(http::HttpIstek& istek, model::TeslimIslemi islem, const istek::TeraziAdresi& hedef,
                              std::optional<std::int64_t> urunSayisi, bool yalnizcaDegisenler) const {
    auto anahtar = istek::isAnahtari(istek.idempotencyKey);
    if (!anahtar) return yazHata(anahtar.error().metin());
    // What is stored is the UTF-8 text the decoder read (opened, converted, without a byte
    // order mark): the delivery decodes it again without the request's headers. It goes
    // to the store moved, not copied: for a plain UTF-8 body that is the body itself.
    auto metin = istek::govdeMetni(istek);
    if (!metin) return yazGovdeHatasi(metin.error());
    const std::size_t bas = metin->bas();
    auto sahip = std::make_shared<const std::string>(metin->donusmus() ? std::move(*metin).donusmusMetin()
                                                                       : std::move(istek.govde));
    model::TeslimIstegi teslimIstegi{islem,      hedef.ip, hedef.port, std::string_view(*sahip).substr(bas),
                                     urunSayisi, std::move(*anahtar),        yalnizcaDegisenler};
    return http::SonrakiYanit(
        [teslim = teslim_, teslimIstegi = std::move(teslimIstegi), sahip,
         yalnizcaDegisenler](http::SonrakiYanit::Yanitla yanitla) {
          teslim->kabulEt(teslimIstegi, sahip, [yanitla = std::move(yanitla), yalnizcaDegisenler](Sonuclu<model::TeslimKabulu> kabul) {
            yanitla(kabul ? yazKabul(*kabul, yalnizcaDegisenler) : yazServisHazirDegil(kabul.error()));
          });
        },
        [](const Hata& neden) { return yazServisHazirDegil(neden); });
  }

  // The operation on the road to its scale. Its place is taken now, as the request has
  // passed validation: stored tries wait for it from this moment, and with `teslimlerOnce`
  // (a send, a clear) the scale's jobs accepted before it go first. The place is given
  // back once the operation has run, or with the work when it never runs. A scale that
  // answered well has its waiting jobs tried at once. Without deliveries the operation
  // goes to the client as it is.
  template <class Sonucu, class Islem>
  std::function<Sonuclu<Sonucu>(const Baglam&)> yolda(Islem islem, const istek::TeraziAdresi& hedef,
                                                      bool teslimlerOnce) const {
    if (teslim_ == nullptr) return islem;
    struct Yer {
      std::unique_ptr<model::TeraziSirasi> sira;
    };
    auto yer = std::make_shared<Yer>(Yer{teslim_->siraAl(hedef.ip, hedef.port, teslimlerOnce)});
    return [yer, islem = std::move(islem)](const Baglam& baglam) -> Sonuclu<Sonucu> {
      const std::unique_ptr<model::TeraziSirasi> sira = std::move(yer->sira);
      if (!sira) return hataDon(kIptalEdildi);  // the work runs once
      std::optional<Sonuclu<Sonucu>> sonuc;
      auto d = sira->calistir(baglam, [&](const Baglam& b) {
        sonuc = islem(b);
        return *sonuc && (*sonuc)->Basarili;
      });
      if (!d) return hataDon(std::move(d.error()));
      return std::move(*sonuc);
    };
  }

  model::Istemci* istemci_;
  std::shared_ptr<IslemKaydi> kayit_;
  model::Teslimat* teslim_;
  model::Ayna* ayna_;
};

// The answer given later passes the refusals' record on its way back. Only what the record
// reads of the request is kept, not its body.
http::SonrakiYanit gozlenerek(http::SonrakiYanit is, const http::HttpIstek& istek, std::shared_ptr<RetKaydi> retler) {
  auto kopya = std::make_shared<http::HttpIstek>();
  kopya->yontem = istek.yontem;
  kopya->hedef = istek.hedef;
  kopya->istemciAdresi = istek.istemciAdresi;
  auto asil = std::make_shared<const http::SonrakiYanit>(std::move(is));
  return http::SonrakiYanit(
      [asil, kopya, retler](http::SonrakiYanit::Yanitla yanitla) {
        asil->baslat([kopya, retler, yanitla = std::move(yanitla)](http::HttpYanit yanit) {
          retler->gozle(*kopya, yanit);
          yanitla(std::move(yanit));
        });
      },
      [asil](const Hata& neden) { return asil->reddet(neden); });
}

}  // namespace

http::Yonlendirici NewHandler(model::Istemci& istemci, model::KopruBilgisi kopru, erisim::ErisimAyarlari erisim,
                              model::Teslimat* teslim, model::Ayna* ayna) {
  auto kayit = std::make_shared<IslemKaydi>();
  const Handler handler(istemci, kayit, teslim, ayna);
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
  kopru.anahtarGerekli = erisim.anahtar.has_value();
  kopru.izinliKokenler = erisim.izinliKokenler;
  auto retler = std::make_shared<RetKaydi>();
  if (teslim != nullptr) isRotalariniEkle(*rotalar, *teslim);
  if (ayna != nullptr) aynaRotalariniEkle(*rotalar, *ayna);
  durumRotalariniEkle(*rotalar, std::move(kayit), retler, std::move(kopru), teslim, ayna);
  auto kapi = std::make_shared<erisim::Kapi>(std::move(erisim), makineAdlari(), &yazRet);
  auto yonlendir = [rotalar = std::shared_ptr<const http::Rotalar>(std::move(rotalar)),
                    kapi](http::HttpIstek& istek) -> http::Yonlendirme {
    // Ahead of every route and of the body's decoding.
    return kapi->gecir(istek, *rotalar);
  };
  // Every answer made at once or by the store leaves through here, so every refusal is
  // seen; the scale work answers only 200, 502 and 503.
  return [yonlendir = std::move(yonlendir), retler](http::HttpIstek& istek) -> http::Yonlendirme {
    http::Yonlendirme yon = yonlendir(istek);
    if (const auto* yanit = std::get_if<http::HttpYanit>(&yon)) retler->gozle(istek, *yanit);
    if (auto* sonraki = std::get_if<http::SonrakiYanit>(&yon)) yon = gozlenerek(std::move(*sonraki), istek, retler);
    return yon;
  };
}

}  // namespace varnik::api
