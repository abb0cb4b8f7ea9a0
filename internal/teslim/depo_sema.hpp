#pragma once
// Making an opened store file ready: its version read and checked (a newer one, a damaged
// one or another program's database refused before anything is written to it), a new
// file given its tables, a store of the last version converted once, and the connection's
// settings (one bridge per store, WAL, commits flushed unless the store says otherwise,
// a small page cache, the log
// kept small); then the picture of what waits, read once per opening.

#include <string_view>

#include "internal/ortak/hata.hpp"
#include "internal/teslim/depo_ozeti.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {

// `bozuk` when the file is damaged or not ours, which is never tried again in the run;
// `yol` names it in the log line of a conversion.
Durum semayiHazirla(Vt& v, std::string_view yol, bool& bozuk);

// The undelivered jobs, the failed ones and each scale's last message, into `ozet`.
Durum ozetiKur(Vt& v, DepoOzeti& ozet);

}  // namespace varnik::teslim
