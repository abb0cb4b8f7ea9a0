#pragma once
// Binding to SDLSYNC.dll, loaded by full path from the executable's folder, once per
// process; and the texts of the scale link's messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"
#include "internal/sdl/kutuphane.hpp"

namespace varnik::sdl {

// Binds the library on the first call (concurrent first callers wait for the one run)
// and returns the stored outcome on every call; a failed load is never retried.
Durum Load();

// The full path at which the first Load looked for the library; empty before that. Read
// it only after Load has returned.
const std::string& kutuphaneYolu();

// The process's binding as the scale client sees it. cagir() only after Load() succeeded.
Kutuphane& sistemKutuphanesi();

// A task error code to its name: "TS_OK", "TE_FILE_NOT_FOUND", ... "TE_EMPTY_DATA", and
// "TE_<n>" for any other value.
std::string taskHataAdi(std::int32_t kod);

// The system's message text for a last-error number; empty for 0.
std::string hataMetni(std::uint32_t sonHata);
// The same for an error value: empty unless it is a system error number other than 0.
std::string hataMetni(const Hata& e);

// a unless it is empty, otherwise b.
inline std::string veya(std::string a, std::string_view b) { return a.empty() ? std::string(b) : a; }

}  // namespace varnik::sdl
