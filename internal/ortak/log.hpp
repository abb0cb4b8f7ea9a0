#pragma once
// The process-wide log. Every line is "YYYY/MM/DD HH:MM:SS varnik <message>", written
// whole from any thread; standard error by default (a Windows console gets it as UTF-16,
// see log_stderr.hpp), the service's file as UTF-8.

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

void logla(std::string_view mesaj);

template <class... A>
void loglaf(fmt::format_string<A...> bicim, A&&... a) {
  logla(fmt::format(bicim, std::forward<A>(a)...));
}

// From now on the log is appended to the file at `yol` (created 0644 when missing).
Durum logDosyayaYonlendir(const std::string& yol);

}  // namespace varnik
