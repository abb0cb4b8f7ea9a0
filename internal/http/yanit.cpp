/*
 * Turns a router's HttpYanit into the GidenYanit that is sent. yanitiHazirla first replaces an
 * unusable status, then filters the headers, adds a Date if none survived, and last takes the
 * length and the body. The date text is cached per thread, so no lock is needed.
 */
#include "internal/http/yanit.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "internal/ortak/metin.hpp"

namespace varnik::http::detay {

namespace {

bool ayniAd(std::string_view a, std::string_view b) { return asciiHarfsizEsit(a, b); }

bool belirtecKarakteri(unsigned char c) {
  const char k = asciiKucuk(static_cast<char>(c));
  if (ondalikRakamMi(k) || (k >= 'a' && k <= 'z')) return true;
  // Letters were lowered above, so one range covers both cases; the rest of a header name's token
  // characters are listed here.
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool gonderilebilir(const Baslik& b) {
  if (b.ad.empty() || !std::ranges::all_of(b.ad, [](char c) { return belirtecKarakteri(c); })) return false;
  // The explicit length 3 keeps the NUL in the set; a view made from the literal alone would end
  // before it.
  return b.deger.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool sunucununBasligi(std::string_view ad) {
  return ayniAd(ad, "Content-Length") || ayniAd(ad, "Transfer-Encoding") || ayniAd(ad, "Connection");
}

// The date changes once a second, so each I/O thread formats it once a second.
const std::string& tarihMetni(std::chrono::system_clock::time_point simdi) {
  thread_local std::chrono::sys_seconds saniye{};
  thread_local std::string metin;
  const auto s = std::chrono::floor<std::chrono::seconds>(simdi);
  // The empty text marks a thread's first call, when saniye still holds the epoch.
  if (metin.empty() || s != saniye) {
    metin = httpTarihi(simdi);
    saniye = s;
  }
  return metin;
}

}  // namespace

HttpYanit metinYaniti(unsigned durum, std::string_view metin) {
  HttpYanit y;
  y.durum = durum;
  y.basliklar.push_back({"Content-Type", kDuzMetinTuru});
  y.govde = std::string(metin);
  return y;
}

GidenYanit yanitiHazirla(HttpYanit yanit, bool basIstegi, std::chrono::system_clock::time_point simdi) {
  if (yanit.durum < 100 || yanit.durum > 999) yanit = metinYaniti(500, "500 Internal Server Error");
  GidenYanit g;
  g.durum = yanit.durum;
  bool tarihVar = false;
  for (auto& b : yanit.basliklar) {
    if (sunucununBasligi(b.ad) || !gonderilebilir(b)) continue;
    // Noted only after the filter, so a dropped Date is replaced by the current one.
    if (ayniAd(b.ad, "Date")) tarihVar = true;
    g.basliklar.push_back(std::move(b));
  }
  if (!tarihVar) g.basliklar.push_back({"Date", tarihMetni(simdi)});
  // Taken before the body is moved away, and for HEAD too.
  g.uzunluk = yanit.govde.size();
  if (!basIstegi) g.govde = std::move(yanit.govde);
  return g;
}

std::string httpTarihi(std::chrono::system_clock::time_point an) {
  using namespace std::chrono;
  static constexpr const char* kGunler[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kAylar[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // floor rounds down even before 1970: one second before the epoch gives the previous day and
  // 23:59:59, not a negative time.
  const auto gun = floor<days>(an);
  const year_month_day tarih(gun);
  const hh_mm_ss saat(floor<seconds>(an - gun));
  // weekday counts from Sunday as 0, but month from 1: November is 11 and reads kAylar[10].
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kGunler[weekday(gun).c_encoding()],
                     static_cast<unsigned>(tarih.day()), kAylar[static_cast<unsigned>(tarih.month()) - 1],
                     static_cast<int>(tarih.year()), saat.hours().count(), saat.minutes().count(),
                     saat.seconds().count());
}

}  // namespace varnik::http::detay
