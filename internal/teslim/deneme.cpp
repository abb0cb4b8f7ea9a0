#include "internal/teslim/deneme.hpp"

#include <new>
#include <string>
#include <utility>

#include "internal/api/dogrulama.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/yanit.hpp"

namespace varnik::teslim {

std::chrono::milliseconds denemeSuresi(std::int64_t govdeBoyu) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  const std::int64_t mib = govdeBoyu <= 0 ? 0 : (govdeBoyu + kMiB - 1) / kMiB;
  return std::chrono::seconds(10) + std::chrono::seconds(mib);
}

DenemeSonucu denenmedi(Hata neden) { return DenemeSonucu{hataDon(std::move(neden)), DenemeTuru::Yeniden}; }

namespace {

DenemeSonucu sinifla(Sonuclu<model::Sonuc> sonuc) {
  DenemeTuru tur = DenemeTuru::Yeniden;
  if (sonuc && sonuc->Basarili) tur = DenemeTuru::Teslim;
  if (sonuc && !sonuc->Basarili && sonuc->VeriReddi) tur = DenemeTuru::Kalici;
  return DenemeSonucu{std::move(sonuc), tur};
}

}  // namespace

DenemeSonucu isiDene(model::Istemci& istemci, BaslayanIs& is, const Baglam& ctx) {
  try {
    if (is.islem == model::TeslimIslemi::TumunuSil) return sinifla(istemci.TumunuSil(ctx, is.ip, is.port));
    // The body as it was received, decoded again as the request route decodes it.
    http::HttpIstek istek;
    istek.govde = std::move(is.govde);
    api::gonderIstek govde;
    api::UrunHazirlayici hazirlayici;
    if (auto okundu = api::okuJSON(istek, govde, hazirlayici); !okundu) {
      const auto& h = okundu.error();
      return DenemeSonucu{hataDon(h.ayrinti.empty() ? h.mesaj : h.mesaj + ": " + h.ayrinti), DenemeTuru::Kalici};
    }
    std::string().swap(istek.govde);
    if (hazirlayici.sayi() == 0) return DenemeSonucu{hataDon(api::kUrunListesiBos), DenemeTuru::Kalici};
    if (const auto& hata = hazirlayici.hata()) return DenemeSonucu{hataDon(*hata), DenemeTuru::Kalici};
    const model::UrunListesi urunler = std::move(hazirlayici).urunler();
    return sinifla(istemci.UrunGonder(ctx, is.ip, is.port, urunler));
  } catch (const std::bad_alloc&) {
    return DenemeSonucu{hataDon(api::kBellekYetersiz), DenemeTuru::Yeniden};
  }
}

model::TeslimSonucu sonucKaydi(const Sonuclu<model::Sonuc>& sonuc) {
  model::TeslimSonucu s;
  if (!sonuc) {
    s.durum = 503;
  } else {
    s.durum = sonuc->Basarili ? 200 : 502;
    s.islenenKayitSayisi = sonuc->IslenenKayitSayisi;
  }
  s.hataMesaji = api::yanitMesaji(sonuc);
  return s;
}

std::string denemeNedeni(const Sonuclu<model::Sonuc>& sonuc) {
  if (!sonuc) return sonuc.error().metin();
  return api::yanitMesaji(sonuc);
}

}  // namespace varnik::teslim
