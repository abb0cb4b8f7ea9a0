#pragma once
// The process-wide log. Every line is "YYYY/MM/DD HH:MM:SS varnik <message>", written
// whole from any thread; standard error by default (a Windows console gets it as UTF-16,
// see log_stderr.hpp), the service's file as UTF-8, in a bounded set of files.

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

void logla(std::string_view mesaj);

template <class... A>
void loglaf(fmt::format_string<A...> bicim, A&&... a) {
  logla(fmt::format(bicim, std::forward<A>(a)...));
}

// How the file log stays bounded: when the next line would take the file beyond `boyut`
// bytes, the file becomes the first earlier one ("varnik_servis.log" ->
// "varnik_servis.1.log"), each earlier one moves one number up, the one beyond
// `eskiDosyaSayisi` goes, and a new file begins. A file already there when the log is
// set up is appended to, and so becomes the newest of the set, however large it is.
inline constexpr std::size_t kVarsayilanGunlukMb = 10;
struct GunlukDongusu {
  std::size_t boyut = kVarsayilanGunlukMb * 1024 * 1024;
  std::size_t eskiDosyaSayisi = 5;
};

// From now on the log is appended to the file at `yol` (created 0644 when missing),
// rotating as `dongu` says.
Durum logDosyayaYonlendir(const std::string& yol, GunlukDongusu dongu = {});

}  // namespace varnik
