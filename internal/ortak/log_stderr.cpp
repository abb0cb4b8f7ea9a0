/*
 * Writes a line to the console as UTF-16, falling back to its plain bytes when that fails.
 */
#include "internal/ortak/log_stderr.hpp"

#include "internal/ortak/sistem.hpp"

namespace varnik {

void stderrSatiriYaz(const StderrUclari& uclar, std::string_view satir) {
  if (uclar.konsol && uclar.konsolaYaz && uclar.konsolaYaz(utf8ToUtf16(satir))) return;
  if (uclar.baytlariYaz) uclar.baytlariYaz(satir);
}

}  // namespace varnik
