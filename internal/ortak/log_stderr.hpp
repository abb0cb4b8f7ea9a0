#pragma once
// How a log line reaches standard error. A Windows console shows bytes in its own code
// page (857 on Turkish Windows, 437 or 850 elsewhere), so UTF-8 bytes come out garbled
// there; it is given each whole line as UTF-16 instead. Standard error redirected to a
// file or a pipe, and every POSIX terminal, gets the UTF-8 bytes unchanged.

#include <functional>
#include <string_view>

namespace varnik {

// The two ends of standard error as the platform offers them.
struct StderrUclari {
  // A console that takes UTF-16 (Windows: GetConsoleMode succeeds on the handle).
  bool konsol = false;
  // Writes the whole line to the console; false when the console took none of it.
  std::function<bool(std::u16string_view)> konsolaYaz;
  // Writes the bytes as they are.
  std::function<void(std::string_view)> baytlariYaz;
};

// Writes one formatted line (line feed included) to whichever end fits. A console that
// refuses the line gets the bytes, so the line is not lost.
void stderrSatiriYaz(const StderrUclari& uclar, std::string_view satir);

// The process's own standard error; looked at once, when the log is set up.
StderrUclari sistemStderrUclari();

}  // namespace varnik
