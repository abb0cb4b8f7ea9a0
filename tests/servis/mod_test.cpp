// The console-or-service decision on its facts.

#include "cmd/api/mod.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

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

// The decision through the system's questions, with answers scripted per case. What it
// must never do is ask for a session it does not need: for any parent other than
// services.exe that question may be refused (a standard user's process whose parent runs
// as SYSTEM), and the answer is console mode all the same.
TEST(Mod, Sorgu) {
  using D = OturumYaniti::Durum;
  struct Vaka {
    const char* ad;
    Sonuclu<EbeveynKaydi> ebeveyn;
    Sonuclu<OturumYaniti> ebeveynOturumu;
    Sonuclu<std::uint32_t> kendiOturumu;
    Sonuclu<bool> beklenen;
    int oturumSorusu;  // how often the parent's session is to be asked
    int kendiSorusu;   // how often this process's own
  };
  const auto hata = [](const char* m) { return hataDon(m); };
  const EbeveynKaydi servisler{true, "services.exe", 700};
  const OturumYaniti erisimYok{D::ErisimYok};
  const Vaka vakalar[] = {
      {"süreçler listelenemedi: hata", hata("süreç listesi alınamadı: Access is denied."), OturumYaniti{}, 0u,
       hata("süreç listesi alınamadı: Access is denied."), 0, 0},
      {"üst süreç bulunamadı: konsol, soru yok", EbeveynKaydi{}, erisimYok, 0u, false, 0, 0},
      {"cmd.exe: konsol, soru yok", EbeveynKaydi{true, "cmd.exe", 12}, erisimYok, 0u, false, 0, 0},
      {"svchost.exe, oturumu okunamazdı: konsol, soru yok", EbeveynKaydi{true, "svchost.exe", 900}, erisimYok,
       0u, false, 0, 0},
      {"svchost.exe, oturum sorusu hata verirdi: konsol", EbeveynKaydi{true, "svchost.exe", 900},
       hata("üst sürecin oturumu alınamadı: Access is denied."), 0u, false, 0, 0},
      {"services.exe oturum 0: servis", servisler, OturumYaniti{D::Okundu, 0}, 1u, true, 1, 0},
      {"SERVICES.EXE oturum 0: servis", EbeveynKaydi{true, "SERVICES.EXE", 700}, OturumYaniti{D::Okundu, 0},
       1u, true, 1, 0},
      {"services.exe oturum 1 (Wine gibi): konsol", servisler, OturumYaniti{D::Okundu, 1}, 0u, false, 1, 0},
      {"services.exe erişim yok, kendi oturumu 0: servis", servisler, erisimYok, 0u, true, 1, 1},
      {"services.exe erişim yok, kendi oturumu 1: konsol", servisler, erisimYok, 1u, false, 1, 1},
      {"services.exe erişim yok, kendi oturumu da okunamadı: konsol", servisler, erisimYok,
       hata("bu sürecin oturumu alınamadı: x"), false, 1, 1},
      {"services.exe sona ermiş: konsol", servisler, OturumYaniti{D::SurecYok}, 0u, false, 1, 0},
      {"services.exe başka hata, kendi oturumu 0: servis", servisler,
       hata("üst sürecin oturumu alınamadı: x"), 0u, true, 1, 1},
      {"services.exe.exe: konsol, soru yok", EbeveynKaydi{true, "services.exe.exe", 700},
       OturumYaniti{D::Okundu, 0}, 0u, false, 0, 0},
  };
  for (const Vaka& v : vakalar) {
    SCOPED_TRACE(v.ad);
    int oturumSorusu = 0, kendiSorusu = 0;
    std::uint32_t sorulanNo = 0;
    ModSorulari sorular{
        [&] { return v.ebeveyn; },
        [&](std::uint32_t no) {
          ++oturumSorusu;
          sorulanNo = no;
          return v.ebeveynOturumu;
        },
        [&] {
          ++kendiSorusu;
          return v.kendiOturumu;
        },
    };
    const Sonuclu<bool> karar = servisModuSorgula(sorular);
    ASSERT_EQ(karar.has_value(), v.beklenen.has_value());
    if (karar) {
      EXPECT_EQ(*karar, *v.beklenen);
    } else {
      EXPECT_EQ(karar.error().metin(), v.beklenen.error().metin());
    }
    EXPECT_EQ(oturumSorusu, v.oturumSorusu);
    EXPECT_EQ(kendiSorusu, v.kendiSorusu);
    if (oturumSorusu > 0) {
      EXPECT_EQ(sorulanNo, v.ebeveyn->no);
    }
  }
}

#ifdef _WIN32
// The system's answers: this process's session, asked both ways, is the same.
TEST(Mod, SistemSorulari) {
  const ModSorulari sorular = sistemModSorulari();
  ASSERT_TRUE(sorular.ebeveyn());
  auto kendi = sorular.kendiOturumu();
  ASSERT_TRUE(kendi) << kendi.error().metin();
  auto ayni = sorular.oturum(GetCurrentProcessId());
  ASSERT_TRUE(ayni) << ayni.error().metin();
  EXPECT_EQ(ayni->durum, OturumYaniti::Durum::Okundu);
  EXPECT_EQ(ayni->oturum, *kendi);

  // That a process which has ended answers ERROR_INVALID_PARAMETER (SurecYok) only real
  // Windows shows: Wine gives any number a session.
}
#endif

#ifndef _WIN32
TEST(Mod, WindowsDisindaHepKonsol) {
  auto m = servisModundaMi();
  ASSERT_TRUE(m);
  EXPECT_FALSE(*m);
}
#endif

}  // namespace
}  // namespace varnik
