/*
 * Maps charset names to the supported sets and back, through one table of lower-case names and a
 * switch.
 */
#include "internal/ortak/karakter_kumesi.hpp"

#include <array>

#include "internal/ortak/metin.hpp"

namespace varnik {
namespace {

struct Ad {
  std::string_view ad;
  KarakterKumesi kume;
};

// The IANA names and the aliases Java and .NET write.
constexpr std::array<Ad, 12> kAdlar{{
    {"windows-1254", KarakterKumesi::Windows1254},
    {"cp1254", KarakterKumesi::Windows1254},
    {"iso-8859-9", KarakterKumesi::Iso8859_9},
    {"iso8859-9", KarakterKumesi::Iso8859_9},
    {"iso_8859-9", KarakterKumesi::Iso8859_9},
    {"latin5", KarakterKumesi::Iso8859_9},
    {"windows-1252", KarakterKumesi::Windows1252},
    {"cp1252", KarakterKumesi::Windows1252},
    {"iso-8859-1", KarakterKumesi::Iso8859_1},
    {"iso8859-1", KarakterKumesi::Iso8859_1},
    {"iso_8859-1", KarakterKumesi::Iso8859_1},
    {"latin1", KarakterKumesi::Iso8859_1},
}};

}  // namespace

// Only a whole name matches, so "utf-8" or an empty name runs through the table and gives nullopt.
std::optional<KarakterKumesi> karakterKumesiBul(std::string_view ad) noexcept {
  for (const Ad& a : kAdlar)
    if (asciiHarfsizEsit(ad, a.ad)) return a.kume;
  return std::nullopt;
}

// Each name returned here is also in kAdlar, so it leads back to the same set; an alias comes back
// in its main form: "cp1254" gives Windows1254, then "windows-1254".
std::string_view karakterKumesiAdi(KarakterKumesi kume) noexcept {
  switch (kume) {
    case KarakterKumesi::Windows1254: return "windows-1254";
    case KarakterKumesi::Iso8859_9: return "iso-8859-9";
    case KarakterKumesi::Windows1252: return "windows-1252";
    // Leaves the switch for the final return, so every path returns a name.
    case KarakterKumesi::Iso8859_1: break;
  }
  return "iso-8859-1";
}

}  // namespace varnik
