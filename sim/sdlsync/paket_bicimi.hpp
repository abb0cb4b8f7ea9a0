#pragma once
// The text a saved pack holds, and reading it back when the pack is sent. One header
// line "SDLSIM-PAKET<TAB>1<TAB>2<TAB><records>", then one line per record with
// "<item>=<value>" fields separated by TAB; backslash, TAB, LF and CR in a value are
// written as \\ \t \n \r; every line ends in CR LF.

#include <cstdio>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ortak/urun.hpp"
#include "sim/sdlsync/arayuz.hpp"

namespace varnik::sim {

std::string paketMetni(const std::vector<UrunKaydi>& kayitlar);
// The same text in pieces, for writing a large pack without holding all of it: the
// header line for `sayi` records, then one line per record (appended to `hedef`).
std::string paketBasligi(std::size_t sayi);
void kayitSatiriEkle(std::string& hedef, const UrunKaydi& kayit);

// Reads what paketMetni wrote, as the bridge hands it back: a UTF-8 byte-order mark and
// blank lines before the header are allowed, LF alone ends a line as well as CR LF.
// Anything else, a blank line after the records included, is kBozukVeri.
std::expected<std::vector<UrunKaydi>, GorevHatasi> paketCoz(std::string_view icerik);
// The same reading with each record handed to `her` in order instead of kept; the number
// of records. On kBozukVeri the records handed over so far are not a pack.
std::expected<std::uint32_t, GorevHatasi> paketiGez(std::string_view icerik,
                                                   const std::function<void(const UrunKaydi&)>& her);
// The same reading straight from an open file, a piece at a time, so a pack of millions of
// records is never held whole; `her` returning false stops the reading (the result is then
// the records handed over). A file that cannot be read is kBozukVeri too.
std::expected<std::uint32_t, GorevHatasi> paketiGez(std::FILE* dosya,
                                                   const std::function<bool(const UrunKaydi&)>& her);

}  // namespace varnik::sim
