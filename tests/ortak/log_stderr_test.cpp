// Which end of standard error a log line takes, and in what form: a console gets the
// whole line as UTF-16, anything else the UTF-8 bytes unchanged.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/ortak/log_stderr.hpp"

namespace varnik {
namespace {

// Holds one element per call to each end, so a test can tell a line written once and whole from
// one split over several calls or sent to both ends.
struct Kayit {
  std::vector<std::u16string> konsola;
  std::vector<std::string> bayt;
};

// Both lambdas keep a reference to k, so k must outlive the returned ends. konsolKabulEder is only
// the console's answer: the text is recorded before it is given, so a refused line still shows up
// in k.konsola.
StderrUclari uclar(Kayit& k, bool konsol, bool konsolKabulEder) {
  StderrUclari u;
  u.konsol = konsol;
  u.konsolaYaz = [&k, konsolKabulEder](std::u16string_view s) {
    k.konsola.emplace_back(s);
    return konsolKabulEder;
  };
  u.baytlariYaz = [&k](std::string_view s) { k.bayt.emplace_back(s); };
  return u;
}

TEST(StderrSatiri, KonsolaUtf16DigerineBaytlar) {
  const std::string baslangic =
      "2025/01/31 14:05:09 varnik dinleniyor :3005 (SDLSYNC.dll exe ile aynı klasörde)\n";
  const std::u16string baslangic16 =
      u"2025/01/31 14:05:09 varnik dinleniyor :3005 (SDLSYNC.dll exe ile aynı klasörde)\n";
  struct Vaka {
    const char* ad;
    bool konsol;
    bool konsolKabulEder;
    std::string satir;
    std::optional<std::u16string> konsola;  // what the console is offered
    std::optional<std::string> bayt;        // what goes out as bytes
  };
  // F0 9D 84 9E is U+1D11E; less 0x10000 that leaves 0xD11E, whose upper bits give D834 and lower
  // ten DD1E. "a\xFF" and "b" are separate literals because a hex escape would swallow the b as
  // another digit. Only the refusing console fills both expectations: the line is offered as
  // UTF-16, then goes out once as bytes.
  const Vaka vakalar[] = {
      {"yönlendirilmiş: baytlar aynen", false, true, baslangic, {}, baslangic},
      {"konsol: bütün satır UTF-16", true, true, baslangic, baslangic16, {}},
      {"konsol: Türkçe harflerin hepsi", true, true, "ÇĞİÖŞÜçğıöşü\n", u"ÇĞİÖŞÜçğıöşü\n", {}},
      {"konsol: BMP dışı bir karakter bir vekil çifti", true, true, "\xF0\x9D\x84\x9E\n",
       std::u16string{char16_t(0xD834), char16_t(0xDD1E), u'\n'}, {}},
      {"konsol: UTF-8 olmayan bayt U+FFFD olur, satır yine yazılır", true, true, "a\xFF" "b\n",
       u"a\uFFFDb\n", {}},
      {"yönlendirilmiş: UTF-8 olmayan bayt da aynen", false, true, "a\xFF" "b\n", {}, "a\xFF" "b\n"},
      {"konsol reddederse satır baytlarla gider", true, false, baslangic, baslangic16, baslangic},
  };
  for (const Vaka& v : vakalar) {
    SCOPED_TRACE(v.ad);
    Kayit k;
    stderrSatiriYaz(uclar(k, v.konsol, v.konsolKabulEder), v.satir);
    if (v.konsola) {
      // ASSERT rather than EXPECT, since indexing [0] on an empty vector would be undefined.
      ASSERT_EQ(k.konsola.size(), 1u);
      EXPECT_EQ(k.konsola[0], *v.konsola);
    } else {
      EXPECT_TRUE(k.konsola.empty());
    }
    if (v.bayt) {
      ASSERT_EQ(k.bayt.size(), 1u);
      EXPECT_EQ(k.bayt[0], *v.bayt);
    } else {
      EXPECT_TRUE(k.bayt.empty());
    }
  }
}

}  // namespace
}  // namespace varnik
