/*
 * Runs one stored job against the scale client and sorts the answer into delivered, retry or
 * permanent failure. isiDene either clears the scale or rebuilds the product list from the stored
 * body, lets the record's plan narrow it, and hands the client's answer to sinifla. It does not
 * write the delivered products into the record: they are returned in gidenler for whoever stores
 * the job's end.
 */
#include "internal/teslim/deneme.hpp"

#include <new>
#include <string>
#include <utility>

#include "internal/istek/dogrulama.hpp"
#include "internal/istek/json_oku.hpp"
#include "internal/istek/mesajlar.hpp"
#include "internal/model/yanit_mesaji.hpp"

namespace varnik::teslim {

std::chrono::milliseconds denemeSuresi(std::int64_t govdeBoyu) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  // Rounds up: an empty body gets 10 s, 1 byte or exactly 1 MiB gets 11 s, and one byte more gets
  // 12 s.
  const std::int64_t mib = govdeBoyu <= 0 ? 0 : (govdeBoyu + kMiB - 1) / kMiB;
  return std::chrono::seconds(10) + std::chrono::seconds(mib);
}

DenemeSonucu denenmedi(Hata neden) { return DenemeSonucu{hataDon(std::move(neden)), DenemeTuru::Yeniden}; }

namespace {

DenemeSonucu sinifla(Sonuclu<model::Sonuc> sonuc) {
  // An error, or a refusal not caused by the data, stays a retry.
  DenemeTuru tur = DenemeTuru::Yeniden;
  if (sonuc && sonuc->Basarili) tur = DenemeTuru::Teslim;
  if (sonuc && !sonuc->Basarili && sonuc->VeriReddi) tur = DenemeTuru::Kalici;
  return DenemeSonucu{std::move(sonuc), tur};
}

}  // namespace

DenemeSonucu isiDene(model::Istemci& istemci, BaslayanIs& is, const Baglam& ctx, TeraziAynasi* ayna) {
  try {
    if (is.islem == model::TeslimIslemi::TumunuSil) {
      if (ayna != nullptr) ayna->silmeOncesi(aynaTeraziAdi(is.ip, is.port));
      return sinifla(istemci.TumunuSil(ctx, is.ip, is.port));
    }
    // The body as it was received, decoded again as the request route decodes it.
    http::HttpIstek istek;
    // Empties the job's body, so the same BaslayanIs cannot be tried twice.
    istek.govde = std::move(is.govde);
    istek::gonderIstek govde;
    istek::UrunHazirlayici hazirlayici;
    if (auto okundu = istek::okuJSON(istek, govde, hazirlayici); !okundu) {
      const auto& h = okundu.error();
      return DenemeSonucu{hataDon(h.ayrinti.empty() ? h.mesaj : h.mesaj + ": " + h.ayrinti), DenemeTuru::Kalici};
    }
    // Swapping gives the buffer back before the send; clear() could keep its capacity.
    std::string().swap(istek.govde);
    if (hazirlayici.sayi() == 0) return DenemeSonucu{hataDon(istek::kUrunListesiBos), DenemeTuru::Kalici};
    if (const auto& hata = hazirlayici.hata()) return DenemeSonucu{hataDon(*hata), DenemeTuru::Kalici};
    auto urunler = std::make_shared<model::UrunListesi>(std::move(hazirlayici).urunler());
    if (ayna == nullptr) return sinifla(istemci.UrunGonder(ctx, is.ip, is.port, *urunler));
    AynaPlani plan = ayna->planla(is.ip, is.port, *urunler, is.yalnizcaDegisenler);
    // Replaced in place, so gidenler later names only the products that went.
    if (plan.secilen) *urunler = std::move(*plan.secilen);
    DenemeSonucu d = sinifla(urunler->empty() ? Sonuclu<model::Sonuc>(model::Sonuc{true, {}, 0})
                                              : istemci.UrunGonder(ctx, is.ip, is.port, *urunler));
    if (d.sonuc && plan.uygulandi) d.sonuc->AtlananKayitSayisi = plan.atlanan;
    if (!urunler->empty()) d.gidenler = std::move(urunler);
    return d;
  } catch (const std::bad_alloc&) {
    // Memory may be free again at a later try, so the job is kept.
    return DenemeSonucu{hataDon(istek::kBellekYetersiz), DenemeTuru::Yeniden};
  }
}

model::TeslimSonucu sonucKaydi(const Sonuclu<model::Sonuc>& sonuc) {
  model::TeslimSonucu s;
  if (!sonuc) {
    s.durum = 503;
  } else {
    s.durum = sonuc->Basarili ? 200 : 502;
    s.islenenKayitSayisi = sonuc->IslenenKayitSayisi;
    s.atlananKayitSayisi = sonuc->AtlananKayitSayisi;
  }
  s.hataMesaji = model::yanitMesaji(sonuc);
  return s;
}

std::string denemeNedeni(const Sonuclu<model::Sonuc>& sonuc) {
  if (!sonuc) return sonuc.error().metin();
  return model::yanitMesaji(sonuc);
}

}  // namespace varnik::teslim
