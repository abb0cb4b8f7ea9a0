#pragma once
// The call log (SDLSYNC_SIM_KAYIT): one line per export call, so a test can check which
// calls the program made, in which order and with which words.

#include <initializer_list>
#include <string_view>

#include "sim/sdlsync/arayuz.hpp"
#include "sim/sdlsync/ayar.hpp"

namespace varnik::sim {

// Appends "<export> <word> <word> ...\n" (words in decimal) when the log is switched on.
// Lines of concurrent calls never interleave; a file that cannot be opened is skipped.
void cagriyiKaydet(const Ayarlar& ayar, std::string_view ad, std::initializer_list<Kelime> kelimeler);

}  // namespace varnik::sim
