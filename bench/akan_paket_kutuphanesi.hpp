#pragma once
// A library that keeps no product in memory: each pushed record is written at once, in
// the stand-in's pack format, to a file of the pack's own, and saving copies that file
// into place. With it a send shows what the bridge itself costs, in time and memory,
// apart from what the library does with the products it is given.
//
// Only the data record and pack exports are answered; wrap it in HemenBitenKutuphane for
// the agent and task calls.

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/sdl/kutuphane.hpp"

namespace varnik::bench {

class AkanPaketKutuphanesi final : public sdl::Kutuphane {
 public:
  Durum yukle() override { return {}; }
  sdl::Cagri cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) override;
  sdl::Kelime geriCagirma() const override { return 0; }

 private:
  struct DosyaKapat {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct Paket {
    std::unique_ptr<std::FILE, DosyaKapat> satirlar;
    std::size_t kayitSayisi = 0;
  };
  using Kayit = std::vector<std::pair<std::int32_t, std::string>>;

  sdl::Cagri kaydet(Paket& paket, const char* yol);

  std::mutex mu_;
  sdl::Kelime sonTutamak_ = 0x1000;
  std::map<sdl::Kelime, Kayit> kayitlar_;
  std::map<sdl::Kelime, Paket> paketler_;
};

}  // namespace varnik::bench
