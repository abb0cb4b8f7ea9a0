#include "tests/uctan/kopru.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace varnik::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path buKlasor() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string ortamDegeri(const char* ad) {
  const char* d = std::getenv(ad);
  return d != nullptr ? d : "";
}

}  // namespace

Programlar programlar() {
  Programlar p;
  const fs::path bin = buKlasor();
  p.teraziSim = bin / "terazi-sim";
  const std::string win32 = ortamDegeri("VARNIK_WIN32_BIN");
  if (win32.empty()) {
    p.kopruKlasoru = bin;
    p.geciciKlasor = calismaKlasoru() / "tmp";
    fs::create_directories(p.geciciKlasor);
    p.ortam["TMPDIR"] = p.geciciKlasor.string();
    p.ortam["LC_ALL"] = "tr_TR.UTF-8";
    // The program under test is built with sanitizers; its own leak report at exit
    // would hide the exit status these tests look at.
    p.ortam["ASAN_OPTIONS"] = "detect_leaks=1:exitcode=86";
    return p;
  }
  p.kopruKlasoru = win32;
  p.wineRun = ortamDegeri("VARNIK_WINE_RUN");
  // A prefix of its own: its temporary folder then holds only this suite's files.
  const fs::path onek = ortamDegeri("VARNIK_WINEPREFIX");
  p.ortam["VARNIK_WINEPREFIX"] = onek.string();
  p.geciciKlasor = onek / "drive_c" / "users" / ortamDegeri("USER") / "Temp";
  if (ortamDegeri("USER").empty()) p.geciciKlasor = onek / "drive_c" / "users" / "root" / "Temp";
  if (auto cp = ortamDegeri("VARNIK_LC_ALL"); !cp.empty()) p.ortam["LC_ALL"] = cp;
  return p;
}

fs::path calismaKlasoru() {
  const auto* bilgi = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path k = buKlasor() / "uctan-calisma" / (bilgi ? std::string(bilgi->test_suite_name()) + "." + bilgi->name() : "genel");
  fs::create_directories(k);
  return k;
}

TeraziSim::TeraziSim(std::vector<std::string> secenekler) {
  const fs::path k = calismaKlasoru();
  static std::atomic<int> sira{0};
  const std::string ad = "terazi-" + std::to_string(::getpid()) + "-" + std::to_string(sira++);
  kayit_ = k / (ad + ".kayit");
  const fs::path cikti = k / (ad + ".out");
  std::vector<std::string> argv = {programlar().teraziSim.string(), "--port", "0", "--kayit", kayit_.string()};
  argv.insert(argv.end(), secenekler.begin(), secenekler.end());
  surec_ = std::make_unique<Surec>(argv, Ortam{}, cikti.string(), (k / (ad + ".err")).string());
  const bool hazir = bekleKadar([&] { return dosyaOku(cikti.string()).find('\n') != std::string::npos; }, 10s);
  if (!hazir) throw std::runtime_error("terazi-sim did not start: " + dosyaOku((k / (ad + ".err")).string()));
  const std::string satir = dosyaOku(cikti.string());
  port_ = std::stoi(satir.substr(satir.rfind(':') + 1));
}

void TeraziSim::oldur() {
  surec_->sinyal(SIGKILL);
  surec_->bekle(10s);
}

std::vector<std::string> TeraziSim::kayitSatirlari() const {
  std::vector<std::string> satirlar;
  std::istringstream s(dosyaOku(kayit_.string()));
  for (std::string l; std::getline(s, l);) satirlar.push_back(l);
  return satirlar;
}

Kopru::Kopru(Ortam ortam, fs::path klasor, bool hazirBekle) {
  const Programlar p = programlar();
  if (klasor.empty()) klasor = p.kopruKlasoru;
  static std::atomic<int> sira{0};
  const fs::path k = calismaKlasoru();

  // Two ways a start can fail before the program has done anything, and is then made
  // again: a port we picked was taken by someone else before the program bound it (other
  // tests run at the same time; a port the caller gave is never changed), or under Wine
  // the new process reached a wineserver that was just exiting after the previous
  // program ("wine client error").
  const bool portuBizSecelim = !ortam.contains("ADDR");
  for (int deneme = 0;; ++deneme) {
    logYolu_ = k / ("kopru-" + std::to_string(sira++) + ".log");
    fs::remove(logYolu_);

    Ortam tum = p.ortam;
    port_ = 0;
    if (portuBizSecelim) {
      port_ = bosPort();
      tum["ADDR"] = "127.0.0.1:" + std::to_string(port_);
    }
    for (auto& [a, d] : ortam) tum[a] = d;
    if (port_ == 0) {
      const std::string addr = tum["ADDR"].value_or("");
      const auto ik = addr.rfind(':');
      port_ = addr.empty() ? 3005 : ik == std::string::npos ? 0 : std::atoi(addr.c_str() + ik + 1);
    }

    std::vector<std::string> argv;
    if (p.wine()) argv = {p.wineRun.string(), (klasor / p.kopruAdi()).string()};
    else argv = {(klasor / p.kopruAdi()).string()};
    surec_ = std::make_unique<Surec>(argv, tum, (k / "kopru.out").string(), logYolu_.string());
    if (!hazirBekle) return;
    bekleKadar([&] { return log().find("dinleniyor") != std::string::npos || !surec_->calisiyor(); }, 30s);
    // The start line comes just before the listener binds.
    bekleKadar([&] { return baglanilabilir(port_) || !surec_->calisiyor(); }, 10s);
    if (surec_->calisiyor() || deneme == 4) return;
    const std::string l = log();
    const bool portAlinmis = portuBizSecelim && l.find("adresi dinlenemedi") != std::string::npos;
    const bool wineBaslamadi = p.wine() && l.find("dinleniyor") == std::string::npos &&
                               l.find("wine client error") != std::string::npos;
    if (!portAlinmis && !wineBaslamadi) return;
  }
}

Kopru::~Kopru() {
  if (surec_->calisiyor()) {
    surec_->sinyal(SIGINT);
    if (!surec_->bekle(20s)) surec_->sinyal(SIGKILL);
  }
}

std::string Kopru::log() const { return dosyaOku(logYolu_.string()); }

std::optional<int> Kopru::durdur(std::chrono::milliseconds sure) {
  surec_->sinyal(SIGINT);
  return surec_->bekle(sure);
}

std::string ansidenGecmis(std::string s) {
  const char* cp = std::getenv("VARNIK_LC_ALL");
  if (cp == nullptr || std::string(cp).find("en_US") == std::string::npos) return s;
  const std::pair<const char*, const char*> yerine[] = {{"ş", "s"}, {"Ş", "S"}, {"ğ", "g"}, {"Ğ", "G"},
                                                        {"ı", "i"}, {"İ", "I"}};
  for (auto [a, b] : yerine) {
    for (auto i = s.find(a); i != std::string::npos; i = s.find(a)) s.replace(i, std::strlen(a), b);
  }
  return s;
}

}  // namespace varnik::test
