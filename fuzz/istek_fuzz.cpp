// libFuzzer target: request bodies for "POST /v1/terazi/urunler" and "DELETE
// /v1/terazi/urunler", and query strings for "GET /v1/terazi/bilgi", through the real
// router over a scale client that answers without a scale.
//
// Input: the first byte chooses the route (bits 0-1: send, clear, information, send), what
// the client answers (bits 2-3) and, when its high four bits are all set, that the body
// counts as cut off at the size limit; the rest is the body or the query string.
//
// Every answer must be one that the API can give: 400 with one of its validation messages
// (and then the scale client was not asked), or 200, 502 or 503 matching what the client
// answered; every body is one JSON object in valid UTF-8 followed by a line feed. What
// reaches the client must already be prepared: a canonical IPv4 address, a port in
// 1..65535, trimmed PLU numbers, two-decimal prices, valid UTF-8 in every text.

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/api/handler.hpp"
#include "internal/model/istemci.hpp"
#include "internal/ortak/metin.hpp"
#include "tests/api/api_testi.hpp"

namespace {

using namespace varnik;

[[noreturn]] void ihlal(std::string_view ne, std::string_view ayrinti) {
  std::fprintf(stderr, "istek_fuzz: %.*s: %.*s\n", static_cast<int>(ne.size()), ne.data(),
               static_cast<int>(ayrinti.size()), ayrinti.data());
  std::abort();
}

void dogrula(bool kosul, std::string_view ne, std::string_view ayrinti = {}) {
  if (!kosul) ihlal(ne, ayrinti);
}

// What the stand-in client answers, chosen by the input.
enum class Cevap { Hata, Basarili, BasarisizMesajli, BasarisizBos };
constexpr std::string_view kSahteHata = "sahte hata";
// Spaces and the characters a writer might be tempted to escape: sent exactly as they are.
constexpr std::string_view kTeraziMesaji = "  terazi <reddetti> & \"durdu\"  ";

bool ondalikMi(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool kanonikIPv4(std::string_view s) {
  int parca = 0;
  while (true) {
    const auto nokta = s.find('.');
    const std::string_view p = s.substr(0, nokta);
    if (!ondalikMi(p) || p.size() > 3 || (p.size() > 1 && p[0] == '0') || std::stoi(std::string(p)) > 255) return false;
    ++parca;
    if (nokta == std::string_view::npos) break;
    s.remove_prefix(nokta + 1);
  }
  return parca == 4;
}

// -?digits.two digits
bool fiyatBicimi(std::string_view s) {
  if (s.starts_with('-')) s.remove_prefix(1);
  const auto nokta = s.find('.');
  return nokta != std::string_view::npos && ondalikMi(s.substr(0, nokta)) && s.size() - nokta == 3 &&
         ondalikMi(s.substr(nokta + 1));
}

bool kirpilmisDolu(std::string_view s) { return !s.empty() && kirp(s) == s; }

// An answer body as its top-level members: every answer is one flat object of booleans,
// integers and strings.
struct DuzNesne {
  std::map<std::string, bool> mantiksal;
  std::map<std::string, std::int64_t> tamsayi;
  std::map<std::string, std::string> metin;
};

class DuzOkuyucu : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DuzOkuyucu> {
 public:
  DuzNesne nesne;
  bool Default() { return false; }  // nesting, null, fractions: not an answer body
  bool StartObject() { return derinlik_++ == 0; }
  bool EndObject(rapidjson::SizeType) { return --derinlik_ == 0; }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    anahtar_.assign(s, n);
    return !nesne.mantiksal.contains(anahtar_) && !nesne.tamsayi.contains(anahtar_) && !nesne.metin.contains(anahtar_);
  }
  bool Bool(bool b) { return nesne.mantiksal.emplace(anahtar_, b).second; }
  bool Int(int i) { return nesne.tamsayi.emplace(anahtar_, i).second; }
  bool Uint(unsigned i) { return nesne.tamsayi.emplace(anahtar_, i).second; }
  bool String(const char* s, rapidjson::SizeType n, bool) { return nesne.metin.emplace(anahtar_, std::string(s, n)).second; }

 private:
  int derinlik_ = 0;
  std::string anahtar_;
};

std::optional<DuzNesne> duzOku(std::string_view json) {
  rapidjson::MemoryStream akis(json.data(), json.size());
  DuzOkuyucu okuyucu;
  rapidjson::Reader r;
  if (!r.Parse<rapidjson::kParseValidateEncodingFlag>(akis, okuyucu)) return std::nullopt;
  return okuyucu.nesne;
}

// What reaches the client must already be prepared.
void cagriDenetle(const test::KaydedenIstemci::Cagri& c) {
  dogrula(kanonikIPv4(c.ip), "address not canonical dotted-decimal", c.ip);
  dogrula(c.port >= 1 && c.port <= 65535, "port out of range", std::to_string(c.port));
  dogrula(!c.baglam.bitti(), "context already ended");
  dogrula(c.baglam.sonAn() != Baglam::Saat::time_point::max(), "no deadline on the scale operation");
  if (c.islem != "UrunGonder") return;
  dogrula(!c.urunler.empty(), "empty product list reached the client");
  for (const auto& u : c.urunler) {
    dogrula(kirpilmisDolu(u.PluNo), "PLU number not trimmed or blank", u.PluNo);
    dogrula(kirp(u.IndeksNo) == u.IndeksNo, "index number not trimmed", u.IndeksNo);
    dogrula(fiyatBicimi(u.Fiyat), "price not in two-decimal form", u.Fiyat);
    dogrula(u.BirimNo != 0, "unit left at 0");
    dogrula(kirpilmisDolu(u.EtiketFlag), "label flag not trimmed or blank", u.EtiketFlag);
    for (std::string_view metin : {std::string_view(u.PluNo), std::string_view(u.IndeksNo),
                                   std::string_view(u.Barkod), std::string_view(u.Ad),
                                   std::string_view(u.EtiketFlag)}) {
      dogrula(gecerliUtf8(metin), "invalid UTF-8 reached the client", metin);
    }
  }
}

std::string mesaj(Cevap cevap) {
  switch (cevap) {
    case Cevap::BasarisizMesajli:
    case Cevap::Basarili:
      return std::string(kTeraziMesaji);
    case Cevap::BasarisizBos:
      return " \t ";
    case Cevap::Hata:
      break;
  }
  return {};
}

// The client answers every call as `cevap` says, once it has checked what reached it.
void cevapla(test::KaydedenIstemci& istemci, Cevap cevap) {
  istemci.bilgiCevabi = [cevap](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Bilgi> {
    cagriDenetle(c);
    if (cevap == Cevap::Hata) return hataDon(std::string(kSahteHata));
    model::Bilgi b;
    b.Basarili = cevap == Cevap::Basarili;
    b.HataMesaji = mesaj(cevap);
    b.Ozet = "Şube | 2.1";
    b.HamMetin = "INF\t0\tŞube\t2.1\r\n";
    return b;
  };
  istemci.sonucCevabi = [cevap](const test::KaydedenIstemci::Cagri& c) -> Sonuclu<model::Sonuc> {
    cagriDenetle(c);
    if (cevap == Cevap::Hata) return hataDon(std::string(kSahteHata));
    model::Sonuc s;
    s.Basarili = cevap == Cevap::Basarili;
    s.HataMesaji = mesaj(cevap);
    s.IslenenKayitSayisi = static_cast<std::int32_t>(c.urunler.size());
    return s;
  };
}

std::string jsonMetni(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

std::string hataGovdesi(std::string_view mesaj) {
  return "{\"basarili\":false,\"hataMesaji\":" + jsonMetni(mesaj) + "}\n";
}

// The validation messages, and "urunler[N]: " before a product's own.
bool dogrulamaMesajiMi(std::string_view m, bool govdeli) {
  static constexpr std::string_view kGenel[] = {"ip zorunlu", "geçerli bir IPv4 adresi gerekli",
                                                "port 1 ile 65535 arasında olmalı"};
  static constexpr std::string_view kGovde[] = {"istek gövdesi çok büyük", "geçersiz istek gövdesi",
                                                "gönderilecek ürün listesi boş"};
  for (auto g : kGenel) {
    if (m == g) return true;
  }
  if (!govdeli) return false;
  for (auto g : kGovde) {
    if (m == g) return true;
  }
  if (!m.starts_with("urunler[")) return false;
  m.remove_prefix(8);
  const auto kapa = m.find("]: ");
  if (kapa == std::string_view::npos) return false;
  const auto sira = m.substr(0, kapa);
  if (!ondalikMi(sira) || (sira.size() > 1 && sira[0] == '0')) return false;
  const auto neden = m.substr(kapa + 3);
  return neden == "pluNo zorunlu" || neden == "fiyat geçersiz";
}

DuzNesne govdeDenetle(const http::HttpYanit& y) {
  dogrula(gecerliUtf8(y.govde), "answer body is not valid UTF-8", y.govde);
  dogrula(y.govde.ends_with("}\n"), "answer body does not end in one line feed", y.govde);
  auto d = duzOku(std::string_view(y.govde).substr(0, y.govde.size() - 1));
  dogrula(d.has_value(), "answer body is not one flat JSON object", y.govde);
  dogrula(d->mantiksal.contains("basarili"), "answer body lacks basarili", y.govde);
  bool turBulundu = false;
  for (const auto& b : y.basliklar) {
    if (b.ad == "Content-Type") {
      dogrula(b.deger == "application/json; charset=utf-8", "wrong Content-Type", b.deger);
      turBulundu = true;
    }
  }
  dogrula(turBulundu, "no Content-Type");
  return *d;
}

void beklenenDurum(const http::HttpYanit& y, unsigned durum, const std::string& govde) {
  dogrula(y.durum == durum, "unexpected status for the client's answer", std::to_string(y.durum) + " " + y.govde);
  dogrula(y.govde == govde, "unexpected body for the client's answer", y.govde + " / expected " + govde);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
  if (boyut == 0) return 0;
  const std::uint8_t secim = veri[0];
  const std::string girdi(reinterpret_cast<const char*>(veri + 1), boyut - 1);
  const int rota = (secim & 3) % 3;  // 0 send, 1 clear, 2 information
  const auto cevap = static_cast<Cevap>((secim >> 2) & 3);
  const bool kesik = (secim & 0xF0) == 0xF0;

  test::KaydedenIstemci istemci;
  cevapla(istemci, cevap);
  const http::Yonlendirici yonlendirici = api::NewHandler(istemci);
  http::HttpIstek istek;
  if (rota == 2) {
    istek.yontem = "GET";
    istek.hedef = "/v1/terazi/bilgi?" + girdi;
  } else {
    istek.yontem = rota == 0 ? "POST" : "DELETE";
    istek.hedef = "/v1/terazi/urunler";
    istek.govde = girdi;
    istek.govdeSiniriAsildi = kesik;
  }

  http::Yonlendirme yon = yonlendirici(istek);
  if (auto* y = std::get_if<http::HttpYanit>(&yon)) {
    dogrula(istemci.cagriSayisi() == 0, "the client was asked for a request that failed validation");
    dogrula(y->durum == 400, "an immediate answer that is not 400", std::to_string(y->durum) + " " + y->govde);
    const DuzNesne d = govdeDenetle(*y);
    dogrula(d.metin.contains("hataMesaji"), "400 without a message", y->govde);
    const std::string mesaj = d.metin.at("hataMesaji");
    // A body that could not be read or decoded says why, after the message, in a sentence
    // that quotes the body by a few characters at most.
    const bool govdeHatasi = mesaj == "istek gövdesi çok büyük" || mesaj == "geçersiz istek gövdesi";
    if (govdeHatasi) {
      dogrula(d.metin.contains("ayrinti"), "a body fault without its reason", y->govde);
      const std::string& ayrinti = d.metin.at("ayrinti");
      dogrula(!ayrinti.empty() && ayrinti.size() <= 400, "reason empty or unbounded", ayrinti);
      const std::string onu = hataGovdesi(mesaj).substr(0, hataGovdesi(mesaj).size() - 2) + ",\"ayrinti\":\"";
      dogrula(y->govde.starts_with(onu) && y->govde.ends_with("\"}\n"), "400 body not in its exact form", y->govde);
    } else {
      dogrula(y->govde == hataGovdesi(mesaj), "400 body not in its exact form", y->govde);
    }
    dogrula(dogrulamaMesajiMi(mesaj, rota != 2), "not a validation message of this route", mesaj);
    if (kesik && rota != 2) dogrula(mesaj == "istek gövdesi çok büyük", "a cut-off body was decoded", mesaj);
    return 0;
  }

  dogrula(!(kesik && rota != 2), "a cut-off body passed validation");
  auto& is = std::get<http::ErtelenmisIs>(yon);
  dogrula(static_cast<bool>(is), "empty deferred work");
  const http::HttpYanit y = is(Baglam());
  const auto cagrilar = istemci.cagrilar();
  dogrula(cagrilar.size() == 1, "the client was not asked exactly once", std::to_string(cagrilar.size()));
  const std::size_t urunSayisi = cagrilar[0].urunler.size();
  govdeDenetle(y);
  switch (cevap) {
    case Cevap::Hata:
      beklenenDurum(y, 503, hataGovdesi("servis hazır değil: " + std::string(kSahteHata)));
      break;
    case Cevap::Basarili:
      if (rota == 2) {
        beklenenDurum(y, 200,
                      "{\"basarili\":true,\"ozet\":\"Şube | 2.1\",\"hamMetin\":\"INF\\t0\\tŞube\\t2.1\\r\\n\"}\n");
      } else {
        beklenenDurum(y, 200, "{\"basarili\":true,\"islenenKayitSayisi\":" + std::to_string(urunSayisi) + "}\n");
      }
      break;
    case Cevap::BasarisizMesajli:
    case Cevap::BasarisizBos: {
      const std::string m = jsonMetni(cevap == Cevap::BasarisizBos ? std::string_view("terazi işlemi başarısız")
                                                                    : kTeraziMesaji);
      if (rota == 2) {
        beklenenDurum(y, 502, "{\"basarili\":false,\"hataMesaji\":" + m + "}\n");
      } else {
        beklenenDurum(y, 502,
                      "{\"basarili\":false,\"hataMesaji\":" + m +
                          ",\"islenenKayitSayisi\":" + std::to_string(urunSayisi) + "}\n");
      }
      break;
    }
  }
  return 0;
}
