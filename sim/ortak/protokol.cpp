/*
 * Turns request and answer headers and product lists into little-endian bytes and back. The
 * writers append through u32Yaz, while the readers consume their input from the front through
 * Okuyucu, which refuses to read past the end. urunleriOku leaves the parsing to urunleriGez and
 * just collects what that hands over. Nothing is shared between calls, so malformed input shows in
 * the return value alone.
 */
#include "sim/ortak/protokol.hpp"

namespace varnik::sim::protokol {
namespace {

constexpr std::string_view kIstekImi = "SDLQ";
constexpr std::string_view kYanitImi = "SDLA";
constexpr std::uint32_t kSurum = 1;

// Shifts rather than copies memory, so the result does not depend on the host's byte order:
// 0x00000102 is appended as 02 01 00 00.
void u32Yaz(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads little-endian words from the front of a byte range; each read fails once the
// range is exhausted.
class Okuyucu {
 public:
  explicit Okuyucu(std::string_view s) : s_(s) {}
  std::optional<std::uint32_t> u32() {
    if (s_.size() < 4) return std::nullopt;
    std::uint32_t v = 0;
    // Without the step through unsigned char, a byte such as 0xFF could be sign-extended where
    // char is signed and set all the higher bits.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(s_[i])) << (8 * i);
    s_.remove_prefix(4);
    return v;
  }
  // The result is a view into the caller's buffer, not a copy, so it lasts only as long as that
  // buffer.
  std::optional<std::string_view> bayt(std::size_t n) {
    if (s_.size() < n) return std::nullopt;
    std::string_view v = s_.substr(0, n);
    s_.remove_prefix(n);
    return v;
  }
  std::size_t kalan() const { return s_.size(); }

 private:
  std::string_view s_;
};

}  // namespace

std::string istekBasligiYaz(const IstekBasligi& b) {
  std::string s(kIstekImi);
  u32Yaz(s, kSurum);
  u32Yaz(s, b.kod);
  u32Yaz(s, b.boy);
  return s;
}

std::optional<IstekBasligi> istekBasligiOku(std::string_view bayt) {
  // The exact size check is what allows the unchecked dereferences below: 16 bytes less the 4 of
  // the mark leave just the three words read.
  if (bayt.size() != kBaslikBoyu || !bayt.starts_with(kIstekImi)) return std::nullopt;
  Okuyucu o(bayt.substr(4));
  auto surum = o.u32();
  auto kod = o.u32();
  auto boy = o.u32();
  if (surum != kSurum) return std::nullopt;
  return IstekBasligi{*kod, *boy};
}

// Negative error codes travel as their 32-bit pattern, -1 as FF FF FF FF, and yanitBasligiOku
// casts them back to signed.
std::string yanitBasligiYaz(const YanitBasligi& b) {
  std::string s(kYanitImi);
  u32Yaz(s, static_cast<std::uint32_t>(b.gorevHatasi));
  u32Yaz(s, static_cast<std::uint32_t>(b.sistemHatasi));
  u32Yaz(s, b.boy);
  return s;
}

std::optional<YanitBasligi> yanitBasligiOku(std::string_view bayt) {
  if (bayt.size() != kBaslikBoyu || !bayt.starts_with(kYanitImi)) return std::nullopt;
  Okuyucu o(bayt.substr(4));
  auto gh = o.u32();
  auto sh = o.u32();
  auto boy = o.u32();
  return YanitBasligi{static_cast<std::int32_t>(*gh), static_cast<std::int32_t>(*sh), *boy};
}

void kayitYaz(std::string& hedef, const UrunKaydi& kayit) {
  u32Yaz(hedef, static_cast<std::uint32_t>(kayit.size()));
  for (const Alan& a : kayit) {
    u32Yaz(hedef, static_cast<std::uint32_t>(a.no));
    u32Yaz(hedef, static_cast<std::uint32_t>(a.deger.size()));
    hedef += a.deger;
  }
}

// Must stay in step with kayitYaz: 4 bytes for the item count, then 8 per item for number and
// length plus the value. One item with a 5-byte value takes 4 + 8 + 5 = 17.
std::size_t kayitBoyu(const UrunKaydi& kayit) {
  std::size_t n = 4;
  for (const Alan& a : kayit) n += 8 + a.deger.size();
  return n;
}

std::string sayiBaytlari(std::uint32_t sayi) {
  std::string s;
  u32Yaz(s, sayi);
  return s;
}

void urunYaz(std::string& govde, const UrunKaydi& kayit) {
  // The first record of an empty body must leave room for the count, which urunSayisiniKoy later
  // overwrites in place.
  if (govde.size() < 4) govde.resize(4, '\0');
  kayitYaz(govde, kayit);
}

void urunSayisiniKoy(std::string& govde, std::uint32_t sayi) {
  if (govde.size() < 4) govde.resize(4, '\0');
  for (int i = 0; i < 4; ++i) govde[static_cast<std::size_t>(i)] = static_cast<char>((sayi >> (8 * i)) & 0xFF);
}

std::string urunleriYaz(const std::vector<UrunKaydi>& kayitlar) {
  std::string s;
  for (const UrunKaydi& k : kayitlar) urunYaz(s, k);
  // Also gives an empty list its body: the loop added nothing, so this call creates the four zero
  // bytes that urunleriOku reads as no products.
  urunSayisiniKoy(s, static_cast<std::uint32_t>(kayitlar.size()));
  return s;
}

std::optional<std::vector<UrunKaydi>> urunleriOku(std::string_view govde) {
  Okuyucu o(govde);
  auto kayitSayisi = o.u32();
  // Every record takes at least four bytes, so a count beyond that is a lie: refuse it
  // before reserving room for it.
  if (!kayitSayisi || *kayitSayisi > o.kalan() / 4) return std::nullopt;
  std::vector<UrunKaydi> kayitlar;
  kayitlar.reserve(*kayitSayisi);
  if (!urunleriGez(govde, [&](UrunKaydi&& k) { kayitlar.push_back(std::move(k)); })) return std::nullopt;
  return kayitlar;
}

bool urunleriGez(std::string_view govde, const std::function<void(UrunKaydi&&)>& her) {
  Okuyucu o(govde);
  auto kayitSayisi = o.u32();
  if (!kayitSayisi || *kayitSayisi > o.kalan() / 4) return false;
  for (std::uint32_t k = 0; k < *kayitSayisi; ++k) {
    auto alanSayisi = o.u32();
    // An item needs at least 8 bytes, so with 20 bytes left a count above 2 is refused before
    // reserve can ask for memory.
    if (!alanSayisi || *alanSayisi > o.kalan() / 8) return false;
    UrunKaydi kayit;
    kayit.reserve(*alanSayisi);
    for (std::uint32_t a = 0; a < *alanSayisi; ++a) {
      auto no = o.u32();
      auto boy = o.u32();
      if (!no || !boy) return false;
      auto deger = o.bayt(*boy);
      if (!deger) return false;
      kayit.push_back({static_cast<std::int32_t>(*no), std::string(*deger)});
    }
    her(std::move(kayit));
  }
  // Bytes left over after the last record make the body invalid, although each record has already
  // gone to the caller.
  if (o.kalan() != 0) return false;
  return true;
}

}  // namespace varnik::sim::protokol
