// Local time with its offset, under time zones on both sides of UTC, with and without
// half hours, and across a year's end.

#include "internal/ortak/zaman.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace varnik {
namespace {

// The fields are read as UTC and sys_days counts from the Unix epoch, so the result does not
// depend on TZ.
std::chrono::system_clock::time_point utc(int yil, unsigned ay, unsigned gun, int saat, int dakika) {
  using namespace std::chrono;
  return sys_days{year{yil} / month{ay} / day{gun}} + hours{saat} + minutes{dakika};
}

TEST(YerelZaman, SaatDilimleri) {
  const char* onceki = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; afterwards onceki only tells
  // whether TZ was set at all.
  const std::string eski = onceki ? onceki : "";
  const struct {
    // POSIX zone strings count westward, so TRT-3 is UTC+3: 22:30 on 31 December becomes 01:30 on
    // 1 January of the next year.
    const char* tz;
    std::chrono::system_clock::time_point an;
    const char* beklenen;
  } durumlar[] = {
      {"UTC0", utc(2026, 12, 19, 7, 45), "2026-12-19T07:45:00+00:00"},
      {"TRT-3", utc(2026, 12, 19, 7, 45), "2026-12-19T10:45:00+03:00"},
      {"TRT-3", utc(2026, 12, 31, 22, 30), "2027-01-01T01:30:00+03:00"},
      {"EST5", utc(2027, 1, 1, 2, 0), "2026-12-31T21:00:00-05:00"},
      {"IST-5:30", utc(2026, 3, 1, 20, 0), "2026-03-02T01:30:00+05:30"},
      {"NST3:30", utc(2026, 6, 30, 1, 0), "2026-06-29T21:30:00-03:30"},
  };
  for (const auto& d : durumlar) {
    setenv("TZ", d.tz, 1);
    // Makes the C library take over the new TZ; a conversion to local time need not reread it by
    // itself.
    tzset();
    EXPECT_EQ(yerelZaman(d.an), d.beklenen) << d.tz;
  }
  if (onceki) setenv("TZ", eski.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(YerelZaman, SaniyeninKesriAtilir) {
  setenv("TZ", "UTC0", 1);
  tzset();
  // Rounding to the nearest second would give 07:45:01 here.
  EXPECT_EQ(yerelZaman(utc(2026, 12, 19, 7, 45) + std::chrono::milliseconds(999)), "2026-12-19T07:45:00+00:00");
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace varnik
