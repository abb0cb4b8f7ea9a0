// The console-or-service decision on its facts.

#include "cmd/api/mod.hpp"

#include <gtest/gtest.h>

namespace varnik {
namespace {

TEST(Mod, Karar) {
  struct Vaka {
    const char* ad;
    bool bulundu;
    std::uint32_t oturum;
    bool servis;
  };
  const Vaka vakalar[] = {
      {"services.exe", true, 0, true},
      {"SERVICES.EXE", true, 0, true},
      {"Services.Exe", true, 0, true},
      // The service manager's name, but not in the services' session (as under Wine).
      {"services.exe", true, 1, false},
      {"services.exe", true, 0xFFFFFFFF, false},
      // A parent that is gone tells nothing, whatever name it left behind.
      {"services.exe", false, 0, false},
      {"", false, 0, false},
      // Anything else in session 0 is not the service manager.
      {"svchost.exe", true, 0, false},
      {"cmd.exe", true, 0, false},
      {"services", true, 0, false},
      {"services.ex", true, 0, false},
      {"services.exe ", true, 0, false},
      {" services.exe", true, 0, false},
      {"xservices.exe", true, 0, false},
      {"services.exe.exe", true, 0, false},
      {"C:\\Windows\\System32\\services.exe", true, 0, false},
      // Only ASCII letters fold: a Turkish dotted capital I or a dotless i is another name.
      {"servİces.exe", true, 0, false},
      {"servıces.exe", true, 0, false},
      {"SERVİCES.EXE", true, 0, false},
      {"", true, 0, false},
  };
  for (const auto& v : vakalar) {
    SCOPED_TRACE(::testing::Message() << '"' << v.ad << "\" bulundu=" << v.bulundu << " oturum=" << v.oturum);
    EXPECT_EQ(servisModuKarari(v.ad, v.bulundu, v.oturum), v.servis);
  }
}

TEST(Mod, IcindeNulOlanAd) {
  EXPECT_FALSE(servisModuKarari(std::string_view("services.exe\0", 13), true, 0));
  EXPECT_FALSE(servisModuKarari(std::string_view("services\0exe", 12), true, 0));
}

#ifndef _WIN32
TEST(Mod, WindowsDisindaHepKonsol) {
  auto m = servisModundaMi();
  ASSERT_TRUE(m);
  EXPECT_FALSE(*m);
}
#endif

}  // namespace
}  // namespace varnik
