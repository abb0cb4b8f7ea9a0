// Completion routing from the library's threads: onTask reads the task record and hands
// the outcome to the active client, which routes it by connection id.
#include "internal/sdl/geri_cagirma.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"

namespace varnik::sdl {
namespace {

// The client the callback serves. Held weakly: a completion that arrives while the
// client is being destroyed finds nobody and is dropped, instead of reaching freed memory.
std::mutex activeMu;
std::weak_ptr<Client> active;

}  // namespace

void etkinClientYap(const std::shared_ptr<Client>& c) {
  std::lock_guard k(activeMu);
  active = c;
}

taskSonuc sonucOku(Kelime p) {
  std::int32_t taskError, sysErrorCode;
  const auto* kayit = reinterpret_cast<const unsigned char*>(p);
  std::memcpy(&taskError, kayit + offsetof(rawTask, TaskError), sizeof taskError);
  std::memcpy(&sysErrorCode, kayit + offsetof(rawTask, SysErrorCode), sizeof sysErrorCode);
  if (taskError == 0 && sysErrorCode == 0) return {true, {}};
  return {false, fmt::format("{} (sistem hata kodu: {})", taskHataAdi(taskError), sysErrorCode)};
}

std::uint32_t onTask(Kelime connID, Kelime state, Kelime pTask, Kelime, Kelime) {
  if (state != tsStopped || pTask == 0) return 0;
  std::shared_ptr<Client> c;
  {
    std::lock_guard k(activeMu);
    c = active.lock();
  }
  if (!c) return 0;
  // Formatted before any lock of the client is taken; the record is read only now.
  taskSonuc sonuc = sonucOku(pTask);
  c->teslimEt(static_cast<std::uint32_t>(connID), std::move(sonuc));
  return 0;
}

}  // namespace varnik::sdl
