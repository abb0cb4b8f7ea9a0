/*
 * Runs a request through the checks in order and hands it to the router only when none of them has
 * answered. gecir looks up the named origin once; erkenYanit uses it to decide what to let by, and
 * the result, refusal or route answer, then gets that origin's headers. An answer that exists
 * already is changed in place, while deferred or later ones are wrapped so that the headers go on
 * when they are produced.
 */
#include "internal/erisim/kapi.hpp"

#include <fmt/format.h>

#include <utility>

#include "internal/erisim/izinli_koken.hpp"
#include "internal/erisim/koken.hpp"
#include "internal/erisim/sunucu_adi.hpp"
#include "internal/http/sorgu.hpp"
#include "internal/ortak/alinti.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::erisim {
namespace {

std::vector<std::string> birlestir(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Used for two exemptions, from the key and from the other-site check, so widening it opens both.
bool sayfaIstegi(const http::HttpIstek& istek) {
  return (istek.yontem == "GET" || istek.yontem == "HEAD") && http::hedefAyir(istek.hedef).yol == "/";
}

// The host part of Host as the refusal names it.
std::string_view sunucuAdi(const std::string& host) {
  const auto ayrik = makineVePort(host);
  return ayrik ? ayrik->makine : std::string_view(host);
}

http::ErtelenmisIs kokenliIs(http::ErtelenmisIs is, std::string koken) {
  // Either callback may be the one that runs, so both share the job; the origin is copied, since
  // the work can outlive the request.
  auto ic = std::make_shared<const http::ErtelenmisIs>(std::move(is));
  return http::ErtelenmisIs(
      [ic, koken](const Baglam& baglam) {
        http::HttpYanit y = (*ic)(baglam);
        kokenBasliklariniEkle(y, koken);
        return y;
      },
      [ic, koken](const Hata& neden) {
        http::HttpYanit yanit = ic->reddet(neden);
        kokenBasliklariniEkle(yanit, koken);
        return yanit;
      });
}

// The same for an answer another thread gives later.
http::SonrakiYanit kokenliSonraki(http::SonrakiYanit sonraki, std::string koken) {
  auto ic = std::make_shared<const http::SonrakiYanit>(std::move(sonraki));
  return http::SonrakiYanit(
      [ic, koken](http::SonrakiYanit::Yanitla yanitla) {
        ic->baslat([koken, yanitla = std::move(yanitla)](http::HttpYanit y) {
          kokenBasliklariniEkle(y, koken);
          yanitla(std::move(y));
        });
      },
      [ic, koken](const Hata& neden) {
        http::HttpYanit yanit = ic->reddet(neden);
        kokenBasliklariniEkle(yanit, koken);
        return yanit;
      });
}

}  // namespace

bool onYuklemeMi(const http::HttpIstek& istek) {
  if (istek.secPurpose) return true;
  if (!istek.purpose) return false;
  std::string kucuk;
  for (const char c : *istek.purpose) kucuk.push_back(asciiKucuk(c));
  return kucuk.find("prefetch") != std::string::npos || kucuk.find("prerender") != std::string::npos;
}

// Members are set up in the order the class declares them: ayarlar_ must come before adlar_, which
// reads its names, and yazici_ after the two logs, which are given the writer before it is moved
// away.
Kapi::Kapi(ErisimAyarlari ayarlar, std::vector<std::string> makineAdlari, RetYaniti yanit, SaatOku saat,
           Yazici yazici)
    : ayarlar_(std::move(ayarlar)),
      adlar_(birlestir(std::move(makineAdlari), ayarlar_.izinliAdlar)),
      baskaSiteGunlugu_(saat, yazici),
      sunucuAdiGunlugu_(saat, yazici, "tanınmayan sunucu adıyla gelen istek reddedildi"),
      anahtarSeyrek_(saat),
      yazici_(yazici ? std::move(yazici) : Yazici([](std::string_view satir) { logla(satir); })),
      yanit_(std::move(yanit)) {
  // Built in place because its mutex can be neither copied nor moved; without a key it stays empty
  // and anahtarYaniti lets the request by.
  if (ayarlar_.anahtar) anahtar_.emplace(*ayarlar_.anahtar, saat);
}

void Kapi::anahtarLogla(const std::string& olay) {
  const auto sayi = anahtarSeyrek_.say();
  // No value means no line now, 0 means a plain line, and 7 a line telling of 7 requests since the
  // last one.
  if (!sayi) return;
  if (*sayi == 0) return yazici_(olay);
  yazici_(fmt::format("son satırdan bu yana {} hatalı ya da kilitli istek, sonuncusu: {}", *sayi, olay));
}

std::optional<http::HttpYanit> Kapi::anahtarYaniti(const http::HttpIstek& istek) {
  if (!anahtar_ || sayfaIstegi(istek)) return std::nullopt;
  const auto karar = anahtar_->denetle(istek.authorization, istek.istemciAdresi);
  switch (karar.sonuc) {
    case AnahtarDenetimi::Sonuc::Gecerli:
      return std::nullopt;
    case AnahtarDenetimi::Sonuc::Eksik:
      return yanit_(anahtarGerekliReddi());
    case AnahtarDenetimi::Sonuc::Gecersiz:
      // With kHataSiniri at 10, a count of 9 logs the number alone and 10 adds that the address is
      // locked. The key itself is not put in the line.
      anahtarLogla(fmt::format("{} adresinden hatalı erişim anahtarı, son bir dakikada {}.{}", istek.istemciAdresi,
                               karar.hataSayisi,
                               karar.hataSayisi >= AnahtarDenetimi::kHataSiniri ? "; adres bir dakika kilitlendi" : ""));
      return yanit_(anahtarGecersizReddi());
    case AnahtarDenetimi::Sonuc::Kilitli:
      anahtarLogla(karar.genelSinir
                       ? fmt::format("son bir dakikada {} hatalı erişim anahtarı geldi; {} sn boyunca her hatalı anahtar "
                                     "429 alıyor, sonuncusu {} adresinden",
                                     AnahtarDenetimi::kGenelSinir, karar.kalan.count(), istek.istemciAdresi)
                       : fmt::format("{} adresi hatalı anahtarlar yüzünden kilitli, {} sn kaldı", istek.istemciAdresi,
                                     karar.kalan.count()));
      return yanit_(cokFazlaHataliAnahtarReddi(karar.kalan));
  }
  // Each Sonuc returns above; should one be added without a case, it ends in a refusal rather than
  // a pass.
  return yanit_(anahtarGecersizReddi());
}

std::optional<http::HttpYanit> Kapi::erkenYanit(const http::HttpIstek& istek, const std::string* koken,
                                                const http::Rotalar& rotalar) {
  // A link to the status page from any site opens it: the page shows nothing without the
  // key, and every request it makes is its own origin's. Any other route stays closed.
  const bool sayfayaGezinti = sayfaIstegi(istek) && gezintiMi(istek);
  // A named origin skips only the other-site test: a prefetch is refused even from there, and the
  // Host check below still applies.
  if (onYuklemeMi(istek) || (!koken && !sayfayaGezinti && baskaSiteIstegiMi(istek, adlar_))) {
    baskaSiteGunlugu_.kaydet(istek);
    return yanit_(baskaSiteReddi());
  }
  if (!taninanSunucuAdi(istek.host, adlar_)) {
    sunucuAdiGunlugu_.kaydet(istek);
    return yanit_(taninmayanSunucuAdiReddi(sunucuAdi(*istek.host)));
  }
  // Must stand before the key check, as browsers send preflights without Authorization. One for a
  // method the path does not take goes on to that check.
  if (koken && onUcusMu(istek)) {
    if (auto y = onUcusYaniti(istek, rotalar.yolunYontemleri(http::hedefAyir(istek.hedef).yol))) return y;
  }
  return anahtarYaniti(istek);
}

http::Yonlendirme Kapi::gecir(http::HttpIstek& istek, const http::Rotalar& rotalar) {
  const std::string* koken = izinliKoken(istek, ayarlar_.izinliKokenler);
  http::Yonlendirme yon;
  if (auto erken = erkenYanit(istek, koken, rotalar)) {
    yon = std::move(*erken);
  } else {
    yon = rotalar.yonlendir(istek);
  }
  // Refusals get the headers too, so that a named page's script can read the 401 or 429.
  if (!koken) return yon;
  if (auto* yanit = std::get_if<http::HttpYanit>(&yon)) {
    kokenBasliklariniEkle(*yanit, *koken);
    return yon;
  }
  if (auto* sonraki = std::get_if<http::SonrakiYanit>(&yon)) {
    // An empty one goes back as it is, since a wrapper would have nothing to call.
    if (!*sonraki) return yon;
    return kokenliSonraki(std::move(*sonraki), *koken);
  }
  auto& is = std::get<http::ErtelenmisIs>(yon);
  if (!is) return yon;
  return kokenliIs(std::move(is), *koken);
}

}  // namespace varnik::erisim
