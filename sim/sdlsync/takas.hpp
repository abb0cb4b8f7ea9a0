#pragma once
// One task carried out with a scale: local checks of the task's file, the request, the
// answer, and what the answer leaves on disk.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/sdlsync/gorev.hpp"
#include "sim/sdlsync/iptal.hpp"

namespace varnik::sim {

struct TakasSonucu {
  std::int32_t gorevHatasi = 0;   // TaskError
  std::int32_t sistemHatasi = 0;  // SysErrorCode
  std::uint32_t sayilan = 0;      // products in the pack
  std::uint32_t kabulEdilen = 0;  // products the scale took
};

// Never connects anywhere outside 127.0.0.0/8. `sure` bounds each wait on the scale.
TakasSonucu takasEt(const Gorev& gorev, const Iptal& iptal, std::chrono::milliseconds sure);

// Strict dotted-decimal IPv4 (four parts of one to three digits, each at most 255), in
// host byte order.
std::optional<std::uint32_t> ipv4Coz(std::string_view metin);

}  // namespace varnik::sim
