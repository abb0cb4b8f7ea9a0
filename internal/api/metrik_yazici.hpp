#pragma once
// Prometheus's text exposition format (version 0.0.4), written family by family: the
// "# HELP" and "# TYPE" lines of a metric, then its samples, one a line. Help texts and
// label values are escaped as the format asks; names are the caller's own constants.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace varnik::api {

// The media type of an answer in this format.
inline constexpr std::string_view kMetrikIcerikTuru = "text/plain; version=0.0.4; charset=utf-8";

struct Etiket {
  std::string_view ad;
  std::string_view deger;
};

class MetrikYazici {
 public:
  enum class Tur { Sayac, Gosterge, Histogram };

  // Begins the family `ad`; its samples follow.
  MetrikYazici& aile(std::string_view ad, Tur tur, std::string_view yardim);

  // One sample `ad{etiketler} deger`; `ad` is the family's, or for a histogram the
  // family's with "_bucket", "_sum" or "_count".
  MetrikYazici& ornek(std::string_view ad, std::initializer_list<Etiket> etiketler, std::uint64_t deger);
  MetrikYazici& ornek(std::string_view ad, std::initializer_list<Etiket> etiketler, double deger);
  MetrikYazici& ornek(std::string_view ad, std::uint64_t deger) { return ornek(ad, {}, deger); }
  MetrikYazici& ornek(std::string_view ad, double deger) { return ornek(ad, {}, deger); }

  std::string bitir() && { return std::move(metin_); }

 private:
  void etiketleriYaz(std::initializer_list<Etiket> etiketler);

  std::string metin_;
};

// A label value or a help text as the format has it: a backslash and a line feed
// escaped, and in a label value the double quote too.
std::string etiketDegeri(std::string_view deger);
std::string yardimMetni(std::string_view metin);

// A sample's value: the shortest decimal that reads back as `deger`, "+Inf", "-Inf" or
// "NaN".
std::string metrikDegeri(double deger);

}  // namespace varnik::api
