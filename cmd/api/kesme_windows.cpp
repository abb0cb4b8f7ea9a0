#include <windows.h>

#include <mutex>

#include "cmd/api/kesme.hpp"

namespace varnik {
namespace {

// The console control handler is a plain function: it reaches the stop signal here.
std::mutex hedefMu;
std::stop_source* hedef = nullptr;

BOOL WINAPI konsolOlayi(DWORD olay) {
  if (olay != CTRL_C_EVENT && olay != CTRL_BREAK_EVENT) return FALSE;
  std::lock_guard k(hedefMu);
  if (hedef != nullptr) hedef->request_stop();
  return TRUE;  // handled: the process is not ended, also for later interrupts
}

}  // namespace

struct KesmeAboneligi::Ic {
  std::stop_source dur;
};

KesmeAboneligi::KesmeAboneligi(std::stop_source dur) : ic_(std::make_unique<Ic>(Ic{std::move(dur)})) {
  {
    std::lock_guard k(hedefMu);
    hedef = &ic_->dur;
  }
  SetConsoleCtrlHandler(konsolOlayi, TRUE);
}

KesmeAboneligi::~KesmeAboneligi() {
  SetConsoleCtrlHandler(konsolOlayi, FALSE);
  {
    std::lock_guard k(hedefMu);
    hedef = nullptr;
  }
}

}  // namespace varnik
