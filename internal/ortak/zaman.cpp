#include "internal/ortak/zaman.hpp"

#include <fmt/format.h>
#include <spdlog/details/os.h>

#include <cstdlib>
#include <ctime>

namespace varnik {
namespace {

// Local minus UTC, from the two broken-down forms of one moment; the same arithmetic on
// every platform, whatever its C library offers for the offset.
long utcFarkiSaniye(const std::tm& yerel, const std::tm& utc) {
  long gun = yerel.tm_yday - utc.tm_yday;
  if (yerel.tm_year != utc.tm_year) gun = yerel.tm_year > utc.tm_year ? 1 : -1;
  return ((gun * 24 + (yerel.tm_hour - utc.tm_hour)) * 60 + (yerel.tm_min - utc.tm_min)) * 60 +
         (yerel.tm_sec - utc.tm_sec);
}

}  // namespace

std::string yerelZaman(std::chrono::system_clock::time_point an) {
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::floor<std::chrono::seconds>(an));
  const std::tm yerel = spdlog::details::os::localtime(t);
  const std::tm utc = spdlog::details::os::gmtime(t);
  const long fark = utcFarkiSaniye(yerel, utc);
  const long dakika = std::labs(fark) / 60;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", yerel.tm_year + 1900, yerel.tm_mon + 1,
                     yerel.tm_mday, yerel.tm_hour, yerel.tm_min, yerel.tm_sec, fark < 0 ? '-' : '+', dakika / 60,
                     dakika % 60);
}

}  // namespace varnik
