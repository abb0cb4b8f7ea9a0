#include "internal/istek/govde_metni.hpp"

#include <fmt/format.h>

#include <chrono>
#include <utility>
#include <vector>

#include "internal/istek/ayrinti.hpp"
#include "internal/istek/mesajlar.hpp"
#include "internal/http/icerik_kodlamasi.hpp"
#include "internal/ortak/karakter_kumesi.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

GovdeHatasi hata(unsigned durum, std::string mesaj, std::string ayrinti) {
  return GovdeHatasi{durum, std::move(mesaj), std::move(ayrinti), {}};
}

std::string siniriAsiyor(std::string_view ne) { return fmt::format("{} 32 MiB sınırını aşıyor", ne); }

// Why the server stopped reading the body.
std::string kesintiAyrintisi(const http::HttpIstek& istek) {
  if (!istek.govdeKesintisi) return siniriAsiyor("gövde");
  const http::GovdeKesintisi& k = *istek.govdeKesintisi;
  const std::string gelen = boyutMetni(k.gelen);
  switch (k.neden) {
    case http::GovdeKesintisi::Neden::Sinir:
      return siniriAsiyor("gövde");
    case http::GovdeKesintisi::Neden::Sure:
      return fmt::format("gövde {} saniyede tamamlanmadı ({} geldi)",
                         std::chrono::duration_cast<std::chrono::seconds>(k.okumaSiniri).count(), gelen);
    case http::GovdeKesintisi::Neden::Baglanti:
      return fmt::format("gövde tamamlanmadan bağlantı kapandı ({} geldi)", gelen);
    case http::GovdeKesintisi::Neden::Bozuk:
      break;
  }
  return fmt::format("gövdenin parçalı aktarımı bozuk ({} geldi)", gelen);
}

std::string_view bosluksuz(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// What a declared charset asks of us: nothing (UTF-8 and its subset ASCII, as the body is
// read anyway), a conversion, or a refusal.
struct KumeKarari {
  std::optional<KarakterKumesi> kume;
  bool desteklenmiyor = false;
  std::string ad;
};

KumeKarari kumeKarari(const http::HttpIstek& istek) {
  KumeKarari k;
  if (!istek.icerikTuru) return k;
  const auto ad = charsetParametresi(*istek.icerikTuru);
  if (!ad) return k;
  k.ad = *ad;
  for (std::string_view utf8 : {"utf-8", "utf8", "us-ascii", "ascii"})
    if (asciiHarfsizEsit(*ad, utf8)) return k;
  k.kume = karakterKumesiBul(*ad);
  k.desteklenmiyor = !k.kume;
  return k;
}

}  // namespace

std::optional<std::string> charsetParametresi(std::string_view deger) {
  // type/subtype *( OWS ";" OWS name "=" ( token / quoted-string ) )
  std::size_t i = deger.find(';');
  while (i != std::string_view::npos) {
    ++i;
    const std::size_t sonraki = deger.find(';', i);
    const std::size_t esit = deger.find('=', i);
    if (esit == std::string_view::npos) return std::nullopt;
    if (sonraki < esit) {  // a parameter without a value
      i = sonraki;
      continue;
    }
    const std::string_view ad = bosluksuz(deger.substr(i, esit - i));
    std::size_t j = esit + 1;
    while (j < deger.size() && (deger[j] == ' ' || deger[j] == '\t')) ++j;
    std::string deg;
    if (j < deger.size() && deger[j] == '"') {
      for (++j; j < deger.size() && deger[j] != '"'; ++j) {
        if (deger[j] == '\\' && j + 1 < deger.size()) ++j;
        deg.push_back(deger[j]);
      }
      i = deger.find(';', j);
    } else {
      i = deger.find(';', j);
      deg = std::string(bosluksuz(deger.substr(j, i == std::string_view::npos ? std::string_view::npos : i - j)));
    }
    if (asciiHarfsizEsit(ad, "charset")) return deg;
  }
  return std::nullopt;
}

GovdeSonucu<GovdeMetni> govdeMetni(const http::HttpIstek& istek) {
  const std::string& govde = istek.govde;
  if (istek.govdeSiniriAsildi || govde.size() > kGovdeSiniri)
    return std::unexpected(hata(400, kGovdeCokBuyuk, kesintiAyrintisi(istek)));

  // Both refusals come before any work on the body.
  std::vector<http::IcerikKodlamasi> kodlamalar;
  if (istek.icerikKodlamasi) {
    std::string bilinmeyen;
    auto k = http::kodlamalariCoz(*istek.icerikKodlamasi, bilinmeyen);
    if (!k) {
      GovdeHatasi h = hata(415, std::string(kDesteklenmeyenKodlama) + kirpik(bilinmeyen), "gzip ve deflate okunur");
      h.basliklar.push_back({"Accept-Encoding", "gzip, deflate"});
      return std::unexpected(std::move(h));
    }
    kodlamalar = std::move(*k);
  }
  const KumeKarari kume = kumeKarari(istek);
  if (kume.desteklenmiyor) {
    return std::unexpected(hata(415, std::string(kDesteklenmeyenKume) + kirpik(kume.ad),
                                "okunan karakter kümeleri: utf-8, windows-1254, iso-8859-9, windows-1252, iso-8859-1"));
  }

  std::optional<std::string> donusmus;
  // The last coding applied is the first one undone.
  for (auto k = kodlamalar.rbegin(); k != kodlamalar.rend(); ++k) {
    http::Acilmis acilmis = http::ac(donusmus ? std::string_view(*donusmus) : std::string_view(govde), *k, kGovdeSiniri);
    const std::string_view ad = http::kodlamaAdi(*k);
    switch (acilmis.durum) {
      case http::Acilmis::Durum::Tamam:
        donusmus = std::move(acilmis.metin);
        continue;
      case http::Acilmis::Durum::SinirAsildi:
        return std::unexpected(hata(400, kGovdeCokBuyuk, siniriAsiyor(fmt::format("{} ile açılan gövde", ad))));
      case http::Acilmis::Durum::Bozuk:
        break;
    }
    return std::unexpected(hata(400, kGecersizGovde,
                                acilmis.eksik ? fmt::format("{} verisi yarıda bitiyor (bayt {})", ad, sayiMetni(acilmis.konum))
                                              : fmt::format("{} verisi bozuk (bayt {})", ad, sayiMetni(acilmis.konum))));
  }

  if (kume.kume) {
    const std::string_view kaynak = donusmus ? std::string_view(*donusmus) : std::string_view(govde);
    auto cevrilmis = utf8eCevir(kaynak, *kume.kume, kGovdeSiniri);
    if (!cevrilmis) {
      return std::unexpected(hata(415, std::string(kDesteklenmeyenKume) + kirpik(kume.ad),
                                  "bu sistemin çeviricisi yok: " + cevrilmis.error().metin()));
    }
    if (cevrilmis->size() > kGovdeSiniri) {
      return std::unexpected(hata(
          400, kGovdeCokBuyuk, siniriAsiyor(fmt::format("{} kümesinden UTF-8'e çevrilen gövde", karakterKumesiAdi(*kume.kume)))));
    }
    donusmus = std::move(*cevrilmis);
    return GovdeMetni(govde, std::move(donusmus), 0);
  }

  // A UTF-8 byte order mark is not part of the JSON text, and Windows tools write one.
  const std::string_view metin = donusmus ? std::string_view(*donusmus) : std::string_view(govde);
  const std::size_t bas = metin.starts_with(kBom) ? kBom.size() : 0;
  return GovdeMetni(govde, std::move(donusmus), bas);
}

}  // namespace varnik::istek
