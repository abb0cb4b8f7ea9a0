// The scale's information file: its encoding is guessed once for the whole file, and
// the summary is the first line that says anything.
#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/metin.hpp"
#include "internal/sdl/bilgi_dosyasi.hpp"
#include "internal/sdl/dosya.hpp"
#include "internal/sdl/text.hpp"

namespace varnik::sdl {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kEnFazlaAlan = 6;

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one empty part.
// The parts are views into s, whose storage must outlive them.
std::vector<std::string_view> bol(std::string_view s, char ayrac) {
  std::vector<std::string_view> parcalar;
  for (;;) {
    const std::size_t k = s.find(ayrac);
    parcalar.push_back(s.substr(0, k));
    if (k == std::string_view::npos) return parcalar;
    s.remove_prefix(k + 1);
  }
}

// Only a CR directly before an LF is dropped; a lone CR stays in the text.
std::string crlfSiz(std::string_view s) {
  std::string sonuc;
  sonuc.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    sonuc.push_back(s[i]);
  }
  return sonuc;
}

// "INF" and "0" stand in every information line and tell nothing.
bool bilgiVerir(std::string_view alan) { return !alan.empty() && alan != "INF" && alan != "0"; }

}  // namespace

std::string ozetCikar(std::string_view metin) {
  // Held in a named string because the lines and fields below are views into it.
  const std::string satirlar = crlfSiz(metin);
  for (std::string_view satir : bol(satirlar, '\n')) {
    if (bosMu(satir)) continue;
    std::vector<std::string_view> dolu;
    for (std::string_view alan : bol(satir, '\t')) {
      alan = kirp(alan);
      if (bilgiVerir(alan)) dolu.push_back(alan);
      if (dolu.size() == kEnFazlaAlan) break;
    }
    // A line holding only fillers, such as "INF", tab, "0", is passed over, and the search goes on
    // with the next one. "INF", "0", "A", "12" would give "A | 12".
    if (dolu.empty()) continue;
    std::string ozet(dolu.front());
    for (std::size_t i = 1; i < dolu.size(); ++i) ozet.append(" | ").append(dolu[i]);
    return ozet;
  }
  return "(yanıt alındı ama okunur alan bulunamadı)";
}

Sonuclu<BilgiMetni> okuBilgiDosyasi(const std::string& yol) {
  auto icerik = dosyaOku(yol);
  if (!icerik) return hataDon(std::move(icerik.error()));
  std::string_view kalan = *icerik;
  // Removed before decoding, so the mark reaches neither the summary nor the full text.
  if (kalan.starts_with(kBom)) kalan.remove_prefix(kBom.size());

  std::string metin;
  // Plain ASCII passes this test too; only bytes that are not well-formed UTF-8 go through the
  // code-page conversion, whose failure is returned to the caller.
  if (gecerliUtf8(kalan)) {
    metin = kalan;
  } else {
    auto cevrilmis = acpBytesToString(kalan);
    if (!cevrilmis) return hataDon(std::move(cevrilmis.error()));
    metin = std::move(*cevrilmis);
  }
  BilgiMetni b;
  // The summary must be taken before the text is moved into ham on the next line.
  b.ozet = ozetCikar(metin);
  b.ham = std::move(metin);
  return b;
}

}  // namespace varnik::sdl
