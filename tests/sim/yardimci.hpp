#pragma once
// What the library tests share: the completion callback they hand to tasks, and a
// fixture with a private folder, the fault-switch file and clean-up of every agent.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/kutuphane.hpp"

namespace varnik::sim::test {

struct Bildirim {
  Kelime durum;
  std::optional<GorevKaydi> kayit;  // empty when the library passed a null record
};

// Every callback the library made, by connection id. The callback is a plain function,
// so the collection is process-wide.
class Bildirimler {
 public:
  static Bildirimler& hepsi();
  static Kelime SDLSIM_CAGRI geriCagir(Kelime no, Kelime durum, Kelime kayit, Kelime, Kelime);
  static Kelime adres() { return reinterpret_cast<Kelime>(&geriCagir); }

  // The callbacks for `no` once `adet` have come, or whatever came within `sure`.
  std::vector<Bildirim> bekle(std::uint32_t no, std::size_t adet,
                              std::chrono::milliseconds sure = std::chrono::seconds(20));
  std::vector<Bildirim> simdiki(std::uint32_t no);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::uint32_t, std::vector<Bildirim>> bildirimler_;
};

std::string dosyaOku(const std::filesystem::path& yol);
void dosyaYaz(const std::filesystem::path& yol, std::string_view icerik);

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const Kutuphane& k() const { return kutuphane(); }
  const std::filesystem::path& klasor() const { return klasor_; }
  // The path as ANSI bytes for the library.
  std::string yol(const std::string& ad) const { return (klasor_ / ad).string(); }

  // Replaces the fault-switch file with these KEY=VALUE lines (none: no file).
  void ayar(const std::vector<std::string>& satirlar);

  // A started agent, destroyed at the end of the test.
  Kelime calisanAjan();
  // A task connected to `ajan`; the connection id. Fails the test when Connect fails.
  std::uint32_t baglan(Kelime ajan, Kelime kod, const std::string& dosya, const std::string& ip,
                       std::uint16_t port);
  // The one completion of `no`; fails the test when it does not come.
  GorevKaydi tamamlanma(std::uint32_t no);

 private:
  std::filesystem::path klasor_;
  std::vector<Kelime> ajanlar_;
};

// A loopback port on which nothing listens (bound, then released).
std::uint16_t bosPort();

// Turkish letters in the Windows Turkish ANSI code page, and the same in UTF-8.
inline constexpr std::string_view kAnsiTurkce = "\xDE\xFD\xF0\xFE\xDD\xE7\xF6\xFC";
inline constexpr std::string_view kUtf8Turkce = "Şığşİçöü";

}  // namespace varnik::sim::test
