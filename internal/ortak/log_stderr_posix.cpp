// A POSIX terminal takes UTF-8 as it is: standard error is always written as bytes.
#include <cstdio>

#include "internal/ortak/log_stderr.hpp"

namespace varnik {

StderrUclari sistemStderrUclari() {
  StderrUclari u;
  u.baytlariYaz = [](std::string_view satir) {
    std::fwrite(satir.data(), 1, satir.size(), stderr);
    std::fflush(stderr);
  };
  return u;
}

}  // namespace varnik
