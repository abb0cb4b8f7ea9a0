/*
 * Builds the answer bodies and request parts that the tests compare or send as exact text, and
 * reads the program's traces from its temporary folder and /proc.
 */
#include "tests/guvenilirlik/destek.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace varnik::test {
namespace fs = std::filesystem;

std::string hataGovdesi(std::string_view mesaj) {
  // The message goes in unescaped, so it must hold no quote, backslash or control character.
  return "{\"basarili\":false,\"hataMesaji\":\"" + std::string(mesaj) + "\"}\n";
}

std::string sonucGovdesi(int sayi) {
  return "{\"basarili\":true,\"islenenKayitSayisi\":" + std::to_string(sayi) + "}\n";
}

std::string adresAlanlari(const TeraziSim& t) {
  return "\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(t.port());
}

std::string bilgiHedefi(const TeraziSim& t) {
  return "/v1/terazi/bilgi?ip=127.0.0.1&port=" + std::to_string(t.port());
}

std::vector<std::string> geciciDosyalar() {
  std::vector<std::string> adlar;
  const fs::path k = programlar().geciciKlasor;
  std::error_code ec;
  // With the error code overloads, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (fs::directory_iterator it(k, ec), son; !ec && it != son; it.increment(ec)) {
    const std::string ad = it->path().filename().string();
    if (ad.starts_with("VARNIK_ERP_")) adlar.push_back(ad);
  }
  return adlar;
}

namespace {

std::optional<long> durumDegeri(pid_t pid, std::string_view anahtar) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string satir; std::getline(f, satir);) {
    // The colon right after the key rules out longer names that merely begin with it.
    if (satir.starts_with(anahtar) && satir.size() > anahtar.size() && satir[anahtar.size()] == ':') {
      // strtol skips the padding and stops at the unit: "VmRSS:   1234 kB" gives 1234.
      return std::strtol(satir.c_str() + anahtar.size() + 1, nullptr, 10);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<long> rssKiB(pid_t pid) { return durumDegeri(pid, "VmRSS"); }
std::optional<long> iplikSayisi(pid_t pid) { return durumDegeri(pid, "Threads"); }

bool wineAltinda() { return programlar().wine(); }

std::string programYolu(const fs::path& yol) {
  const std::string mutlak = fs::absolute(yol).string();
  return wineAltinda() ? "Z:" + mutlak : mutlak;
}

}  // namespace varnik::test
