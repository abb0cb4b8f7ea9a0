#pragma once
// What the reliability suite shares: the bodies it expects, the files the program must
// not leave behind, and the process figures it measures.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/uctan/kopru.hpp"

namespace varnik::test {

// The body of an error answer the API makes itself.
std::string hataGovdesi(std::string_view mesaj);
// The body of a successful send or clear.
std::string sonucGovdesi(int sayi);

// "ip" and "port" of a JSON object that names the simulator.
std::string adresAlanlari(const TeraziSim& t);
std::string bilgiHedefi(const TeraziSim& t);

// Files whose name begins "VARNIK_ERP_" in the program's temporary folder.
std::vector<std::string> geciciDosyalar();

// From /proc/<pid>/status: resident memory in KiB and the number of threads.
std::optional<long> rssKiB(pid_t pid);
std::optional<long> iplikSayisi(pid_t pid);

// Whether the tests drive varnik.exe under Wine rather than the native program.
bool wineAltinda();

// A path of this machine as the program under test names it: under Wine through the
// drive that maps the whole file system.
std::string programYolu(const std::filesystem::path& yol);

}  // namespace varnik::test
