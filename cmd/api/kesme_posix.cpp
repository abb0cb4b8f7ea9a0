#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <thread>

#include "cmd/api/kesme.hpp"

namespace varnik {

struct KesmeAboneligi::Ic {
  sigset_t sinyaller;
  std::jthread bekleyici;
};

KesmeAboneligi::KesmeAboneligi(std::stop_source dur) : ic_(std::make_unique<Ic>()) {
  sigemptyset(&ic_->sinyaller);
  sigaddset(&ic_->sinyaller, SIGINT);
  sigaddset(&ic_->sinyaller, SIGTERM);
  // Blocked here, and so in every thread started later: only the waiter below takes them.
  pthread_sigmask(SIG_BLOCK, &ic_->sinyaller, nullptr);
  ic_->bekleyici = std::jthread([this, dur](std::stop_token bitir) mutable {
    const timespec aralik{0, 100'000'000};
    while (!bitir.stop_requested()) {
      if (sigtimedwait(&ic_->sinyaller, nullptr, &aralik) > 0) dur.request_stop();
    }
  });
}

KesmeAboneligi::~KesmeAboneligi() {
  ic_->bekleyici.request_stop();
  ic_->bekleyici.join();
}

}  // namespace varnik
