#pragma once
// The rows every part of the benchmark run prints for the final table: one line per
// figure, tab-separated after a fixed tag, so scripts/bench can gather them from every
// program it runs and print them as one table.

#include <cstdio>
#include <string>

namespace varnik::bench {

inline constexpr const char* kSatirEtiketi = "TABLO";

// `durum` is "met", "missed" or "-" for a figure that has no target of its own.
inline void satirYaz(const std::string& olcu, const std::string& deger, const std::string& hedef,
                     const std::string& durum) {
  std::printf("%s\t%s\t%s\t%s\t%s\n", kSatirEtiketi, olcu.c_str(), deger.c_str(), hedef.c_str(), durum.c_str());
  std::fflush(stdout);
}

inline std::string durumu(bool karsilandi) { return karsilandi ? "met" : "missed"; }

}  // namespace varnik::bench
