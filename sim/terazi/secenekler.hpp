#pragma once
// terazi-sim's command line.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnik::sim {

// --hata KOD:SYS: the TaskError and system code every task ends with.
struct HataYaniti {
  std::int32_t gorevHatasi;
  std::int32_t sistemHatasi;
  bool operator==(const HataYaniti&) const = default;
};

struct Secenekler {
  std::uint16_t port = 0;
  std::optional<std::string> kayit;  // --kayit FILE: one JSON line per received task
  std::optional<std::string> bilgi;  // --bilgi FILE: the information answer, verbatim
  std::chrono::milliseconds gecikme{0};
  // --urun-gecikme-ms N: a send takes N ms more per product, as a real scale stores its
  // products one by one.
  std::chrono::milliseconds urunGecikme{0};
  bool sessiz = false;  // read the task, never answer
  bool kapat = false;   // close every connection at once, unread
  std::optional<HataYaniti> hata;
  // --ebeveyn-port Q: connect to 127.0.0.1:Q, send the ready line there and exit when
  // that connection closes. Lets a program that cannot signal us (a Windows test under
  // Wine) start and stop the simulator.
  std::optional<std::uint16_t> ebeveynPort;
  bool yardim = false;
};

inline constexpr std::string_view kKullanim =
    "kullanım: terazi-sim --port P [--kayit DOSYA] [--gecikme-ms N] [--urun-gecikme-ms N]\n"
    "                     [--sessiz] [--kapat] [--hata KOD:SYS] [--bilgi DOSYA] [--ebeveyn-port Q]\n"
    "                     [--help]\n";

// argv without the program name. The error text names the offending argument.
std::expected<Secenekler, std::string> secenekleriCoz(std::span<const std::string_view> argumanlar);

}  // namespace varnik::sim
