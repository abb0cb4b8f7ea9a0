#include "internal/api/metrik_yazici.hpp"

#include <fmt/format.h>

#include <cmath>

namespace varnik::api {
namespace {

std::string_view turAdi(MetrikYazici::Tur tur) {
  switch (tur) {
    case MetrikYazici::Tur::Sayac: return "counter";
    case MetrikYazici::Tur::Histogram: return "histogram";
    case MetrikYazici::Tur::Gosterge: break;
  }
  return "gauge";
}

std::string kacisli(std::string_view s, bool tirnak) {
  std::string t;
  t.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '\\': t += "\\\\"; break;
      case '\n': t += "\\n"; break;
      case '"':
        if (tirnak) {
          t += "\\\"";
          break;
        }
        [[fallthrough]];
      default: t += c;
    }
  }
  return t;
}

}  // namespace

std::string etiketDegeri(std::string_view deger) { return kacisli(deger, true); }
std::string yardimMetni(std::string_view metin) { return kacisli(metin, false); }

std::string metrikDegeri(double deger) {
  if (std::isnan(deger)) return "NaN";
  if (std::isinf(deger)) return deger > 0 ? "+Inf" : "-Inf";
  return fmt::format("{}", deger);
}

MetrikYazici& MetrikYazici::aile(std::string_view ad, Tur tur, std::string_view yardim) {
  fmt::format_to(std::back_inserter(metin_), "# HELP {} {}\n# TYPE {} {}\n", ad, yardimMetni(yardim), ad,
                 turAdi(tur));
  return *this;
}

void MetrikYazici::etiketleriYaz(std::initializer_list<Etiket> etiketler) {
  if (etiketler.size() == 0) return;
  metin_ += '{';
  bool ilk = true;
  for (const Etiket& e : etiketler) {
    if (!ilk) metin_ += ',';
    ilk = false;
    fmt::format_to(std::back_inserter(metin_), "{}=\"{}\"", e.ad, etiketDegeri(e.deger));
  }
  metin_ += '}';
}

MetrikYazici& MetrikYazici::ornek(std::string_view ad, std::initializer_list<Etiket> etiketler,
                                  std::uint64_t deger) {
  metin_ += ad;
  etiketleriYaz(etiketler);
  fmt::format_to(std::back_inserter(metin_), " {}\n", deger);
  return *this;
}

MetrikYazici& MetrikYazici::ornek(std::string_view ad, std::initializer_list<Etiket> etiketler, double deger) {
  metin_ += ad;
  etiketleriYaz(etiketler);
  fmt::format_to(std::back_inserter(metin_), " {}\n", metrikDegeri(deger));
  return *this;
}

}  // namespace varnik::api
