// Keeps one ordinary process alive in a Wine prefix: Wine ends services.exe, and every
// service it started, as soon as the last ordinary process of the prefix has exited.
// Sleeps for the given seconds (default 600) so that a forgotten one ends by itself.

#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const long saniye = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
  Sleep(static_cast<DWORD>(saniye > 0 ? saniye : 600) * 1000);
  return 0;
}
