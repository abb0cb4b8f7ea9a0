#pragma once
// Console or service: the process runs as a service when the service control manager
// started it, that is when its parent is "services.exe" running in session 0.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/ortak/hata.hpp"

namespace varnik {

// The decision on the facts alone. The name is compared without regard to ASCII case
// (and only ASCII case: the comparison must not depend on a Turkish or any other
// locale); a parent that could not be found means console mode.
bool servisModuKarari(std::string_view ebeveynAdi, bool ebeveynBulundu, std::uint32_t oturum);

// The parent as the process snapshot names it; reading the snapshot needs no rights.
struct EbeveynKaydi {
  bool bulundu = false;
  std::string ad;  // UTF-8 file name of its executable, without the folder
  std::uint32_t no = 0;
};

// A session number, or why there is none.
struct OturumYaniti {
  enum class Durum { Okundu, ErisimYok, SurecYok };
  Durum durum = Durum::Okundu;
  std::uint32_t oturum = 0;
};

// What the decision asks of the system, one question at a time. A process's session needs
// query rights on it, which a standard user's process lacks when its parent runs as
// SYSTEM (started by the Task Scheduler under svchost.exe, say), so the session is asked
// for only when the name has already made it matter. An error of ebeveyn means the
// processes could not be listed; of oturum, any failure other than the two named.
struct ModSorulari {
  std::function<Sonuclu<EbeveynKaydi>()> ebeveyn;
  std::function<Sonuclu<OturumYaniti>(std::uint32_t surecNo)> oturum;
  std::function<Sonuclu<std::uint32_t>()> kendiOturumu;
};

// The decision through those questions. Only a failure to list the processes is an error.
// A parent other than services.exe, or none, means console mode at once. For services.exe
// its session decides; when that cannot be read (no rights, or another failure) this
// process's own session stands in for it, since a service's process shares the service
// manager's session 0; a parent that ended meanwhile means console mode, as does an own
// session that cannot be read either.
Sonuclu<bool> servisModuSorgula(const ModSorulari& sorular);

// True when started by the service control manager; an error when the system could not
// answer. Off Windows there is no service manager, so always false.
Sonuclu<bool> servisModundaMi();

#ifdef _WIN32
// The system's own answers to the questions.
ModSorulari sistemModSorulari();
#endif

}  // namespace varnik
