#include "internal/istek/json_oku.hpp"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>
#include <charconv>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "internal/istek/buyuk_sayi.hpp"
#include "internal/istek/json_hatasi.hpp"
#include "internal/istek/ayrinti.hpp"
#include "internal/istek/fiyat.hpp"
#include "internal/istek/mesajlar.hpp"
#include "internal/istek/vekil.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

// The reader checks every byte of the body as UTF-8 (kParseValidateEncodingFlag) and a
// high surrogate escape for its low half, but lets an escaped lone low surrogate through,
// written as the three bytes ED B0..BF xx. So the only ill-formed UTF-8 a decoded text can
// hold is a surrogate's form, ED followed by A0..BF; looking for that alone spares every
// text a second full check.
bool vekilsiz(std::string_view s) noexcept {
  // Texts are short and mostly ASCII: a plain loop beats a library search call here.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;
  }
  return true;
}

// What a key fills, by the kind of JSON value it accepts.
struct MetinAlani { std::string* hedef; };
struct TamsayiAlani { std::int32_t* hedef; };
struct SecimliTamsayiAlani { std::optional<std::int32_t>* hedef; };
struct SayiMetniAlani { std::string* hedef; };
struct UrunlerAlani { UrunAlici* alici; };
using AlanHedefi =
    std::variant<MetinAlani, TamsayiAlani, SecimliTamsayiAlani, SayiMetniAlani, UrunlerAlani>;

struct Alan {
  std::string_view anahtar;
  AlanHedefi hedef;
};

std::array<Alan, 3> alanlari(gonderIstek& k, UrunAlici& urunler) {
  return {{{"ip", MetinAlani{&k.IP}},
           {"port", TamsayiAlani{&k.Port}},
           {"urunler", UrunlerAlani{&urunler}}}};
}

std::array<Alan, 2> alanlari(adresIstek& k) {
  return {{{"ip", MetinAlani{&k.IP}}, {"port", TamsayiAlani{&k.Port}}}};
}

// A product's fields by the kind of value each accepts.
AlanHedefi hedefi(const model::UrunAlani& a, std::string& m) {
  if (a.kural == model::AlanKurali::SayiMetni) return SayiMetniAlani{&m};
  return MetinAlani{&m};
}
AlanHedefi hedefi(const model::UrunAlani&, std::int32_t& n) { return TamsayiAlani{&n}; }
AlanHedefi hedefi(const model::UrunAlani&, std::optional<std::int32_t>& n) { return SecimliTamsayiAlani{&n}; }

std::array<Alan, model::kUrunAlanSayisi> alanlari(urunIstek& u) {
  std::array<Alan, model::kUrunAlanSayisi> alanlar;
  std::size_t i = 0;
  model::herAlan([&](const model::UrunAlani& a, auto& hedef) { alanlar[i++] = {a.anahtar, hedefi(a, hedef)}; }, u);
  return alanlar;
}

// An element starts empty, its texts keeping their buffers: a receiver that only reads
// an element leaves them to the next one, so a list of many products does not allocate
// its texts anew for each of them.
void bosalt(std::string& m) noexcept { m.clear(); }
void bosalt(std::int32_t& n) noexcept { n = 0; }
void bosalt(std::optional<std::int32_t>& n) noexcept { n.reset(); }
void bosalt(urunIstek& u) noexcept {
  model::herAlan([](const model::UrunAlani&, auto& alan) { bosalt(alan); }, u);
}

// `ipucu` is the field most likely named next: clients send the keys in one order, so
// one comparison usually settles it. An exact match is unique, so trying it first there
// gives the same field as the full search.
const Alan* alanBul(std::span<const Alan> alanlar, std::string_view anahtar, std::size_t ipucu) {
  if (ipucu < alanlar.size() && alanlar[ipucu].anahtar == anahtar) return &alanlar[ipucu];
  for (const Alan& a : alanlar)
    if (a.anahtar == anahtar) return &a;
  for (const Alan& a : alanlar)
    if (anahtarEslesir(anahtar, a.anahtar)) return &a;
  return nullptr;
}

// Integer fields take integer number text only: no fraction, no exponent, 32 bits.
std::optional<std::int32_t> tamsayi(std::string_view sayi) {
  std::int32_t deger = 0;
  const auto [son, hata] = std::from_chars(sayi.data(), sayi.data() + sayi.size(), deger);
  if (hata != std::errc() || son != sayi.data() + sayi.size()) return std::nullopt;
  return deger;
}

bool jsonBoslugu(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <class... F>
struct Ziyaretci : F... {
  using F::operator()...;
};

// SAX events straight into the record: no document tree is built. A false return
// stops the reader: the body does not decode into the record.
class Cozucu : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Cozucu> {
 public:
  // `bas` is added to the stream's offsets for the positions a sentence names;
  // `kokBeklenen` says what the body must be, for one that is something else.
  Cozucu(std::span<const Alan> kokAlanlari, const rapidjson::MemoryStream& akis,
         std::span<const GizliSayi> gizli, std::size_t bas, std::string_view kokBeklenen)
      : kokAlanlari_(kokAlanlari), akis_(akis), gizli_(gizli), bas_(bas), kokBeklenen_(kokBeklenen) {}

  // The product fields point into urun_, which every element starts afresh.
  Cozucu(const Cozucu&) = delete;
  Cozucu& operator=(const Cozucu&) = delete;

  // The top-level value was read in full.
  bool bitti() const noexcept { return yer_ == Yer::Bitti; }

  // Why a false return stopped the reader; empty when it gave no reason.
  const std::string& ayrinti() const noexcept { return ayrinti_; }

  bool Null() {
    if (atla(Olay::Tekil)) return true;
    switch (yer_) {
      case Yer::Kok:
        yer_ = Yer::Bitti;
        return true;
      case Yer::UrunDizisi:
        urunler_->ekle(urunIstek{});
        ++urunSirasi_;
        return true;
      case Yer::KokNesne:
      case Yer::UrunNesne:
        std::visit(Ziyaretci{[](MetinAlani a) { a.hedef->clear(); },
                             [](TamsayiAlani a) { *a.hedef = 0; },
                             [](SecimliTamsayiAlani a) { a.hedef->reset(); },
                             [](SayiMetniAlani a) { a.hedef->clear(); },
                             [](UrunlerAlani a) { a.alici->yeniListe(); }},
                   bekleyen_->hedef);
        return true;
      case Yer::Bitti:
        break;
    }
    return false;
  }

  bool Bool(bool) { return atla(Olay::Tekil) || yanlisTur("mantıksal değer"); }

  bool RawNumber(const Ch* s, rapidjson::SizeType n, bool) {
    std::string_view sayi(s, n);
    // The reader has just taken the number, so the stream stands right after it.
    if (siradakiGizli_ < gizli_.size() && gizli_[siradakiGizli_].son == akis_.Tell())
      sayi = gizli_[siradakiGizli_++].metin;
    if (atla(Olay::Tekil)) return true;
    if (!nesneIcinde()) return yanlisTur("sayı");
    return std::visit(Ziyaretci{[&](TamsayiAlani a) { return tamsayiYaz(sayi, *a.hedef); },
                                [&](SecimliTamsayiAlani a) {
                                  std::int32_t deger = 0;
                                  if (!tamsayiYaz(sayi, deger)) return false;
                                  *a.hedef = deger;
                                  return true;
                                },
                                [&](SayiMetniAlani a) {
                                  a.hedef->assign(sayi);
                                  return true;
                                },
                                [&](auto) { return yanlisTur("sayı"); }},
                      bekleyen_->hedef);
  }

  bool String(const Ch* s, rapidjson::SizeType n, bool) {
    const std::string_view metin(s, n);
    if (!vekilsiz(metin)) return vekilVar();
    if (atla(Olay::Tekil)) return true;
    if (!nesneIcinde()) return yanlisTur("metin");
    return std::visit(Ziyaretci{[&](MetinAlani a) {
                                  a.hedef->assign(metin);
                                  return true;
                                },
                                [&](SayiMetniAlani a) {
                                  if (!jsonSayisiMi(metin)) return sayiDegil(metin);
                                  a.hedef->assign(metin);
                                  return true;
                                },
                                [&](auto) { return yanlisTur("metin"); }},
                      bekleyen_->hedef);
  }

  bool Key(const Ch* s, rapidjson::SizeType n, bool) {
    const std::string_view anahtar(s, n);
    if (!vekilsiz(anahtar)) return vekilVar();
    if (atlaniyor_) return true;
    bekleyen_ = alanBul(alanlar_, anahtar, ipucu_);
    if (bekleyen_ == nullptr) {
      atlaniyor_ = true;
      atlamaDerinligi_ = 0;
    } else {
      ipucu_ = static_cast<std::size_t>(bekleyen_ - alanlar_.data()) + 1;
    }
    return true;
  }

  bool StartObject() {
    if (++derinlik_ > kEnDerinIcIce) return cokDerin();
    if (atla(Olay::Ac)) return true;
    switch (yer_) {
      case Yer::Kok:
        alanlar_ = kokAlanlari_;
        ipucu_ = 0;
        yer_ = Yer::KokNesne;
        return true;
      case Yer::UrunDizisi:
        bosalt(urun_);
        alanlar_ = urunAlanlari_;
        kokIpucu_ = ipucu_;
        ipucu_ = 0;
        yer_ = Yer::UrunNesne;
        return true;
      default:
        return yanlisTur("nesne");
    }
  }

  bool EndObject(rapidjson::SizeType) {
    --derinlik_;
    if (atla(Olay::Kapa)) return true;
    if (yer_ == Yer::KokNesne) {
      yer_ = Yer::Bitti;
    } else {
      // Handed on at once: the element's texts move on, and it is never held again.
      urunler_->ekle(std::move(urun_));
      ++urunSirasi_;
      alanlar_ = kokAlanlari_;
      ipucu_ = kokIpucu_;
      yer_ = Yer::UrunDizisi;
    }
    return true;
  }

  bool StartArray() {
    if (++derinlik_ > kEnDerinIcIce) return cokDerin();
    if (atla(Olay::Ac)) return true;
    if (yer_ != Yer::KokNesne) return yanlisTur("dizi");
    auto* urunler = std::get_if<UrunlerAlani>(&bekleyen_->hedef);
    if (urunler == nullptr) return yanlisTur("dizi");
    urunler_ = urunler->alici;
    urunler_->yeniListe();  // a repeated key: the last one wins
    urunSirasi_ = 0;
    yer_ = Yer::UrunDizisi;
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    --derinlik_;
    if (atla(Olay::Kapa)) return true;
    yer_ = Yer::KokNesne;
    return true;
  }

  // Numbers arrive only as RawNumber.
  bool Default() { return false; }

 private:
  enum class Yer { Kok, KokNesne, UrunDizisi, UrunNesne, Bitti };
  enum class Olay { Tekil, Ac, Kapa };

  bool nesneIcinde() const noexcept { return yer_ == Yer::KokNesne || yer_ == Yer::UrunNesne; }

  // The field being filled, as its path in the body: "port", "urunler[3].pluNo".
  std::string yol() const {
    if (yer_ == Yer::UrunDizisi) return fmt::format("urunler[{}]", urunSirasi_);
    if (yer_ == Yer::UrunNesne) return fmt::format("urunler[{}].{}", urunSirasi_, bekleyen_->anahtar);
    return std::string(bekleyen_->anahtar);
  }

  // What kind of JSON value the field takes, as the sentences name it.
  std::string_view beklenenTur() const {
    if (yer_ == Yer::UrunDizisi) return "nesne";
    return std::visit(Ziyaretci{[](MetinAlani) { return "metin"; }, [](UrunlerAlani) { return "dizi"; },
                                [](auto) { return "sayı"; }},
                      bekleyen_->hedef);
  }

  // A value of the wrong kind (`gelen`) where it stands: always false, to stop the reader.
  bool yanlisTur(std::string_view gelen) {
    if (yer_ == Yer::Kok) {
      ayrinti_ = fmt::format("{}, {} geldi", kokBeklenen_, gelen);
    } else {
      ayrinti_ = fmt::format("{}: {} bekleniyordu, {} geldi", yol(), beklenenTur(), gelen);
    }
    return false;
  }

  bool sayiDegil(std::string_view metin) {
    std::string_view ipucu;
    if (metin.find(',') != std::string_view::npos) {
      ipucu = " (ondalık ayırıcı nokta olmalı)";
    } else if (!metin.empty() && (jsonBoslugu(metin.front()) || jsonBoslugu(metin.back()))) {
      ipucu = " (başında ve sonunda boşluk olmamalı)";
    } else if (metin.starts_with('+')) {
      ipucu = " (başında + olmamalı)";
    }
    ayrinti_ = fmt::format("{}: {} bir sayı değil{}", yol(), alinti(metin), ipucu);
    return false;
  }

  bool tamsayiDegil(std::string_view sayi) {
    const bool kesirli = sayi.find_first_of(".eE") != std::string_view::npos;
    ayrinti_ = fmt::format("{}: {} {}", yol(), kirpik(sayi),
                           kesirli ? "bir tamsayı değil" : "32 bit tamsayı aralığının dışında");
    return false;
  }

  bool vekilVar() {
    ayrinti_ = fmt::format("{}: metinde eşi olmayan UTF-16 vekili", baytKonumu(akis_.Tell() + bas_));
    return false;
  }

  // Called as the reader meets the bracket, before it takes it.
  bool cokDerin() {
    ayrinti_ = fmt::format("{}: iç içe değerler {} düzeyi aşıyor", baytKonumu(akis_.Tell() + bas_), sayiMetni(kEnDerinIcIce));
    return false;
  }

  bool tamsayiYaz(std::string_view sayi, std::int32_t& hedef) {
    const auto deger = tamsayi(sayi);
    if (!deger) return tamsayiDegil(sayi);
    hedef = *deger;
    return true;
  }

  // True when the event belongs to the value of an unknown key and has been consumed.
  bool atla(Olay olay) noexcept {
    if (!atlaniyor_) return false;
    switch (olay) {
      case Olay::Tekil:
        if (atlamaDerinligi_ == 0) atlaniyor_ = false;
        break;
      case Olay::Ac:
        ++atlamaDerinligi_;
        break;
      case Olay::Kapa:
        if (--atlamaDerinligi_ == 0) atlaniyor_ = false;
        break;
    }
    return true;
  }

  std::span<const Alan> kokAlanlari_;
  const rapidjson::MemoryStream& akis_;
  std::span<const GizliSayi> gizli_;
  std::size_t bas_;
  std::string_view kokBeklenen_;
  std::size_t urunSirasi_ = 0;  // the element of "urunler" being read
  std::size_t siradakiGizli_ = 0;
  std::span<const Alan> alanlar_;  // fields of the object being read
  urunIstek urun_;  // the element being read
  const std::array<Alan, model::kUrunAlanSayisi> urunAlanlari_ = alanlari(urun_);
  UrunAlici* urunler_ = nullptr;
  const Alan* bekleyen_ = nullptr;  // the field the next value fills
  std::size_t ipucu_ = 0;           // the field after the last one named in this object
  std::size_t kokIpucu_ = 0;        // the same for the top-level object, while a product is read
  Yer yer_ = Yer::Kok;
  bool atlaniyor_ = false;
  std::size_t atlamaDerinligi_ = 0;
  std::size_t derinlik_ = 0;
  std::string ayrinti_;
};

enum class Okuma { Tamam, Gecersiz, SayiCokBuyuk };

struct OkumaSonucu {
  Okuma okuma = Okuma::Tamam;
  std::string ayrinti;  // why it is Gecersiz
};

// `bas` is what the text leaves out in front of the body, for the positions named.
OkumaSonucu oku(std::string_view okunacak, std::span<const Alan> kokAlanlari, std::span<const GizliSayi> gizli,
                std::size_t bas, std::string_view kokBeklenen) {
  // A stream with an explicit length: a NUL byte inside the body is data, not its end.
  rapidjson::MemoryStream akis(okunacak.data(), okunacak.size());
  Cozucu cozucu(kokAlanlari, akis, gizli, bas, kokBeklenen);
  rapidjson::Reader okuyucu;
  constexpr unsigned kBayraklar = rapidjson::kParseNumbersAsStringsFlag |
                                  rapidjson::kParseIterativeFlag |
                                  rapidjson::kParseValidateEncodingFlag;
  const rapidjson::ParseResult sonuc = okuyucu.Parse<kBayraklar>(akis, cozucu);
  // The sentence is for a number that is still too big once the big ones are hidden.
  if (sonuc.Code() == rapidjson::kParseErrorNumberTooBig)
    return {Okuma::SayiCokBuyuk, fmt::format("{}: sayı okunamayacak kadar büyük", baytKonumu(sonuc.Offset() + bas))};
  if (sonuc.Code() == rapidjson::kParseErrorTermination && !cozucu.ayrinti().empty())
    return {Okuma::Gecersiz, cozucu.ayrinti()};
  if (sonuc.IsError()) return {Okuma::Gecersiz, sozdizimiAyrintisi(sonuc.Code(), sonuc.Offset(), okunacak, bas)};
  if (!cozucu.bitti()) return {Okuma::Gecersiz, fmt::format("{}: gövde erken bitti", baytKonumu(okunacak.size() + bas))};
  // The reader stops quietly at a NUL byte after the value; only white space may follow.
  for (std::size_t i = akis.Tell(); i < okunacak.size(); ++i)
    if (!jsonBoslugu(okunacak[i]))
      return {Okuma::Gecersiz, fmt::format("gövdenin sonunda fazladan karakter ({})", baytKonumu(i + bas))};
  return {};
}

// What a record and its receivers hold before a read starts over.
void sifirla(adresIstek& k) { k = {}; }

void sifirla(gonderIstek& k, UrunAlici& urunler) {
  k = {};
  urunler.yeniListe();
}

// What a route's body must be, for the sentence of a body that is not.
std::string_view beklenenGovde(const adresIstek&) { return R"(DELETE gövdesinde {"ip","port"} bekleniyor)"; }
std::string_view beklenenGovde(const gonderIstek&) { return R"(POST gövdesinde {"ip","port","urunler"} bekleniyor)"; }

std::unexpected<GovdeHatasi> gecersiz(std::string ayrinti) {
  return std::unexpected(GovdeHatasi{400, kGecersizGovde, std::move(ayrinti), {}});
}

template <class Kayit, class... Alicilar>
GovdeSonucu<void> coz(const http::HttpIstek& istek, Kayit& hedef, Alicilar&... alicilar) {
  auto metin = govdeMetni(istek);
  if (!metin) return std::unexpected(std::move(metin.error()));
  const std::string_view govde = metin->metin();
  if (bosMu(govde)) return gecersiz(fmt::format("gövde boş; {}", beklenenGovde(hedef)));

  const auto alanlar = alanlari(hedef, alicilar...);
  const std::optional<std::string> vekilsiz = yalnizVekilleriDegistir(govde);
  const std::string_view okunacak = vekilsiz ? std::string_view(*vekilsiz) : govde;
  OkumaSonucu okuma = oku(okunacak, alanlar, {}, metin->bas(), beklenenGovde(hedef));
  // Hardly any body holds a number beyond the reader's range, and the events before the
  // reader stops at one are the same either way; so only then is the body read again,
  // from the start, with such numbers hidden (and this copy of the body made).
  if (okuma.okuma == Okuma::SayiCokBuyuk) {
    std::vector<GizliSayi> gizli;
    const std::optional<std::string> gizlenmis = buyukSayilariGizle(okunacak, gizli);
    sifirla(hedef, alicilar...);
    if (gizlenmis) okuma = oku(*gizlenmis, alanlar, gizli, metin->bas(), beklenenGovde(hedef));
  }
  if (okuma.okuma != Okuma::Tamam) return gecersiz(std::move(okuma.ayrinti));
  return {};
}

}  // namespace

bool anahtarEslesir(std::string_view gelen, std::string_view alan) noexcept {
  std::size_t i = 0;
  for (const char beklenen : alan) {
    if (i >= gelen.size()) return false;
    char harf;
    if (static_cast<unsigned char>(gelen[i]) < 0x80) {
      harf = asciiKucuk(gelen[i]);
      i += 1;
    } else if (gelen.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
      harf = 'k';
      i += 3;
    } else if (gelen.substr(i, 2) == "\xC5\xBF") {  // U+017F LATIN SMALL LETTER LONG S
      harf = 's';
      i += 2;
    } else {
      return false;
    }
    if (harf != asciiKucuk(beklenen)) return false;
  }
  return i == gelen.size();
}

GovdeSonucu<void> okuJSON(const http::HttpIstek& istek, gonderIstek& hedef, UrunAlici& urunler) {
  return coz(istek, hedef, urunler);
}

GovdeSonucu<void> okuJSON(const http::HttpIstek& istek, adresIstek& hedef) { return coz(istek, hedef); }

}  // namespace varnik::istek
