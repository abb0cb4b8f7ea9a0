#include "internal/ortak/sistem.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnik {
namespace {

TEST(Utf16, Utf8denKodlama) {
  struct Durum {
    std::string girdi;
    std::u16string beklenen;
  } durumlar[] = {
      {"", u""},
      {"AB", u"AB"},
      {"şğıİ", u"\u015F\u011F\u0131\u0130"},
      {"€", u"\u20AC"},
      {"😀", u"\xD83D\xDE00"},                            // one pair
      {"a\xFF" "b", u"a\uFFFDb"},                         // a bad byte, then on with the next
      {"\xC3", u"\uFFFD"},                                // cut at the end
      {"\xE2\x82" "x", u"\uFFFD\uFFFDx"},                 // cut: each byte stands alone
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80", u"\xD800"},                        // a lone surrogate stays one unit
      {"\xED\xBF\xBF", u"\xDFFF"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& d : durumlar) EXPECT_EQ(utf8ToUtf16(d.girdi), d.beklenen) << d.girdi;
}

TEST(Utf16, Utf8eCozme) {
  struct Durum {
    std::u16string girdi;
    std::string beklenen;
  } durumlar[] = {
      {u"", ""},
      {u"\u015F\u0130", "şİ"},
      {u"\xD83D\xDE00", "😀"},
      {u"\xD83D", "\uFFFD"},                    // high surrogate at the end
      {u"\xD83Dx", "\uFFFDx"},                  // high surrogate before a letter
      {u"\xDE00\xD83D", "\uFFFD\uFFFD"},        // the pair the wrong way round
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& d : durumlar) EXPECT_EQ(utf16ToUtf8(d.girdi), d.beklenen) << d.beklenen;
}

#ifdef _WIN32
// The wide forms are what the Windows calls get: the same coding, also for what is not
// well-formed, and back again for what is.
TEST(Utf16, GenisVeDarAyniKodlama) {
  const std::string durumlar[] = {"", "C:\\Program Files\\varnik\\varnik.exe", "şğıİ", "😀",
                                  "a\xFF" "b", "\xED\xA0\x80"};
  for (const auto& d : durumlar) {
    const std::u16string beklenen = utf8ToUtf16(d);
    EXPECT_EQ(genis(d), std::wstring(beklenen.begin(), beklenen.end())) << d;
  }
  for (const std::string d : {"", "şğıİ", "😀", "Program Files"}) EXPECT_EQ(dar(genis(d)), d) << d;
  EXPECT_EQ(dar(L"a\xD800" L"b"), "a\uFFFDb");  // an unpaired surrogate from the system
}
#endif

TEST(SistemHatasi, IslemSistemMetniVeNumara) {
  const Hata h = sistemHatasi("open x.txt", 2);
  EXPECT_EQ(h.metin(), "open x.txt: " + sistemMesaji(2));
  EXPECT_EQ(h.sistemKodu(), 2u);
  ASSERT_NE(h.neden(), nullptr);
  EXPECT_EQ(h.neden()->metin(), sistemMesaji(2));
  EXPECT_EQ(h.neden()->sistemKodu(), 2u);

  // Without an operation only the system's text, and no cause.
  const Hata yalin = sistemHatasi({}, 2);
  EXPECT_EQ(yalin.metin(), sistemMesaji(2));
  EXPECT_EQ(yalin.sistemKodu(), 2u);
  EXPECT_EQ(yalin.neden(), nullptr);
}

// An error code of a library: a system error number gets the message table's text, as
// every system error does (a library's own text for it, Wine's "Unknown error (10048)" for
// a port in use, never shows); a code of another kind keeps the library's text.
TEST(SistemHatasi, KutuphaneninHataKodu) {
  const std::error_code sistemin(2, std::system_category());
  const Hata h = sistemHatasi("adrese bağlanılamadı", sistemin);
  EXPECT_EQ(h.metin(), "adrese bağlanılamadı: " + sistemMesaji(2));
  EXPECT_EQ(h.sistemKodu(), 2u);

  const std::error_code kendi = std::make_error_code(std::future_errc::broken_promise);
  const Hata k = sistemHatasi("sonuç alınamadı", kendi);
  EXPECT_EQ(k.metin(), "sonuç alınamadı: " + kendi.message());
  ASSERT_NE(k.neden(), nullptr);
  EXPECT_EQ(k.neden()->sistemKodu(), static_cast<std::uint32_t>(kendi.value()));
}

TEST(SistemMesaji, SatirSonuOlmadanSistemMetni) {
#ifdef _WIN32
  const std::string m = sistemMesaji(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(m.starts_with("winapi error #")) << m;
  EXPECT_EQ(sistemMesaji(0x2000FFFFu), "winapi error #536936447");
#else
  const std::string m = sistemMesaji(ENOENT);
  EXPECT_EQ(m, "No such file or directory");
  EXPECT_EQ(sistemMesaji(0x2000FFFFu), "Unknown error 536936447");
#endif
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m.back(), '\n');
  EXPECT_NE(m.back(), '\r');
}

TEST(SonSistemHatasi, IsParcacigininSonNumarasi) {
#ifdef _WIN32
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(sonSistemHatasi(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
#else
  errno = EACCES;
  EXPECT_EQ(sonSistemHatasi(), static_cast<std::uint32_t>(EACCES));
#endif
}

TEST(CalisanDosyaYolu, BuTestinKendiDosyasi) {
  const auto yol = calisanDosyaYolu();
  ASSERT_TRUE(yol) << yol.error().metin();
  EXPECT_TRUE(yol->is_absolute()) << yol->string();
  EXPECT_TRUE(std::filesystem::is_regular_file(*yol)) << yol->string();
  EXPECT_EQ(yol->stem().string(), "ortak_test");
}

}  // namespace
}  // namespace varnik
