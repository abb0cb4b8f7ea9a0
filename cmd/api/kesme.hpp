#pragma once
// The console's interrupt: Ctrl+C and Ctrl+Break on Windows, SIGINT and SIGTERM on Linux.
// The first one fires the stop signal; later ones are absorbed while the stop runs.

#include <memory>
#include <stop_token>

namespace varnik {

class KesmeAboneligi {
 public:
  // Must be made before any other thread starts, so that no thread takes the signal
  // in its place.
  explicit KesmeAboneligi(std::stop_source dur);
  ~KesmeAboneligi();
  KesmeAboneligi(const KesmeAboneligi&) = delete;
  KesmeAboneligi& operator=(const KesmeAboneligi&) = delete;

 private:
  struct Ic;
  std::unique_ptr<Ic> ic_;
};

}  // namespace varnik
