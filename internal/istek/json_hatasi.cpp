#include "internal/istek/json_hatasi.hpp"

#include <fmt/format.h>

#include "internal/istek/ayrinti.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::istek {
namespace {

std::string utf8Degil(std::string_view metin, std::size_t konum, std::size_t bas) {
  return fmt::format(
      "{}: UTF-8 olmayan bayt 0x{:02X} (gövde windows-1254 gibi bir kod sayfasında olabilir; Content-Type'ta "
      "charset belirtin)",
      baytKonumu(konum + bas), static_cast<unsigned char>(metin[konum]));
}

// The byte the reader stopped at, for a reader: a visible ASCII character as itself, a
// control character by its number, the rest (UTF-8) left out.
std::string karakter(std::string_view metin, std::size_t konum) {
  const auto c = static_cast<unsigned char>(metin[konum]);
  if (c > 0x20 && c < 0x7F) return fmt::format(" '{}'", static_cast<char>(c));
  if (c < 0x20 || c == 0x7F) return fmt::format(" 0x{:02X}", c);
  return {};
}

bool rakam(std::string_view metin, std::size_t i) { return i < metin.size() && ondalikRakamMi(metin[i]); }

// The reader stopped at a digit right after an unquoted number that ended in a comma
// where a key should come: "fiyat":12,50, the decimal comma of a Turkish-locale program.
// Where a value may follow (in an array) 12,50 is two numbers and nothing is wrong.
bool ondalikVirgul(rapidjson::ParseErrorCode kod, std::size_t konum, std::string_view metin) {
  return kod == rapidjson::kParseErrorObjectMissName && konum >= 2 && rakam(metin, konum) && metin[konum - 1] == ',' &&
         rakam(metin, konum - 2);
}

// The reader took a lone 0 as the whole number and stopped at the digit after it: 012.
bool bastakiSifir(std::size_t konum, std::string_view metin) {
  if (konum < 1 || !rakam(metin, konum) || metin[konum - 1] != '0') return false;
  return konum < 2 || (!rakam(metin, konum - 2) && metin[konum - 2] != '.');
}

}  // namespace

std::string baytKonumu(std::size_t konum) { return "bayt " + sayiMetni(konum); }

std::string sozdizimiAyrintisi(rapidjson::ParseErrorCode kod, std::size_t konum, std::string_view metin,
                               std::size_t bas) {
  const std::string yer = baytKonumu(konum + bas);
  const bool sonda = konum >= metin.size();
  // A byte that does not start valid UTF-8 is named as such wherever the reader met it.
  if (!sonda && static_cast<unsigned char>(metin[konum]) >= 0x80) {
    char32_t k;
    if (utf8Coz(metin, konum, k) == 0) return utf8Degil(metin, konum, bas);
  }
  if (ondalikVirgul(kod, konum, metin)) {
    return fmt::format("{}: tırnaksız sayıda virgül; ondalık ayırıcı nokta olmalı", baytKonumu(konum - 1 + bas));
  }
  if (kod != rapidjson::kParseErrorObjectMissName && bastakiSifir(konum, metin)) {
    return fmt::format("{}: sayının başında sıfır olmamalı", baytKonumu(konum - 1 + bas));
  }
  switch (kod) {
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return fmt::format("gövdenin sonunda fazladan karakter ({})", yer);
    case rapidjson::kParseErrorDocumentEmpty:
    case rapidjson::kParseErrorValueInvalid:
      if (sonda) return fmt::format("{}: değer bekleniyordu, gövde bitti", yer);
      return fmt::format("{}: geçersiz JSON değeri, beklenmeyen karakter{}", yer, karakter(metin, konum));
    case rapidjson::kParseErrorObjectMissName:
      return fmt::format("{}: tırnak içinde anahtar bekleniyordu", yer);
    case rapidjson::kParseErrorObjectMissColon:
      return fmt::format("{}: anahtardan sonra ':' bekleniyordu", yer);
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      if (sonda) return fmt::format("{}: nesne kapanmadan gövde bitti", yer);
      return fmt::format("{}: ',' ya da '}}' bekleniyordu", yer);
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      if (sonda) return fmt::format("{}: dizi kapanmadan gövde bitti", yer);
      return fmt::format("{}: ',' ya da ']' bekleniyordu", yer);
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return fmt::format("{}: \\u kaçışında dört onaltılık rakam bekleniyordu", yer);
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return fmt::format("{}: \\u kaçışında geçersiz UTF-16 vekil çifti", yer);
    case rapidjson::kParseErrorStringEscapeInvalid:
      // The reader names a raw control character inside a text this way too.
      if (!sonda && static_cast<unsigned char>(metin[konum]) < 0x20)
        return fmt::format("{}: metinde kaçışsız denetim karakteri 0x{:02X}", yer,
                           static_cast<unsigned char>(metin[konum]));
      return fmt::format("{}: geçersiz kaçış dizisi", yer);
    case rapidjson::kParseErrorStringMissQuotationMark:
      if (sonda) return fmt::format("{}: metin kapanmadan gövde bitti", yer);
      return fmt::format("{}: metinde kaçışsız NUL baytı", yer);
    case rapidjson::kParseErrorStringInvalidEncoding:
      return fmt::format("{}: metinde geçersiz UTF-8", yer);
    case rapidjson::kParseErrorNumberMissFraction:
      return fmt::format("{}: ondalık noktadan sonra rakam bekleniyordu", yer);
    case rapidjson::kParseErrorNumberMissExponent:
      return fmt::format("{}: üs işaretinden sonra rakam bekleniyordu", yer);
    default:
      break;
  }
  return fmt::format("{}: JSON sözdizimi hatası", yer);
}

}  // namespace varnik::istek
