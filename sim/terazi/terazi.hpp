#pragma once
// The simulated scale itself, without any socket: what it records, keeps and answers
// for one received task.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sim/ortak/urun.hpp"
#include "sim/terazi/secenekler.hpp"

namespace varnik::sim {

struct TeraziYaniti {
  std::int32_t gorevHatasi = 0;
  std::int32_t sistemHatasi = 0;
  std::string govde;
};

class Terazi {
 public:
  // `hata`: every task ends with it and changes nothing. `bilgiDosyasi`: its bytes are
  // the information answer, read afresh for each query.
  Terazi(std::optional<HataYaniti> hata, std::optional<std::string> bilgiDosyasi);

  // The --kayit line for a received task. Pure: the scale's state is not touched.
  static std::string kayitSatiri(std::uint32_t kod, std::string_view govde);

  // The products a send carries (0 for other tasks and for a body that does not read).
  static std::size_t gonderilenUrunSayisi(std::uint32_t kod, std::string_view govde);

  // Carries out the task and gives the answer.
  TeraziYaniti isle(std::uint32_t kod, std::string_view govde);

  std::size_t urunSayisi() const;

 private:
  TeraziYaniti bilgiVer() const;

  const std::optional<HataYaniti> hata_;
  const std::optional<std::string> bilgiDosyasi_;
  mutable std::mutex mu_;
  std::map<std::string, UrunKaydi> urunler_;  // by PLU number (item 2)
};

}  // namespace varnik::sim
