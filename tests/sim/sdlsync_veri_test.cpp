// Data records and packs through the loaded library: what SaveFile writes, error texts,
// handle checks, the last-error value and the data fault switches.

#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/yardimci.hpp"

namespace varnik::sim::test {
namespace {

// Drives the library's data calls through k(), passing handles and text addresses as plain words,
// and checks results, error texts and the last-error value. A record is created, filled and pushed
// into a pack, the pack is saved to a file that already exists, and both handles are then
// destroyed. A return of 0 means refusal. Tests plant a known last-error value just before the
// calls they judge, so a change, or the lack of one, can be traced to those calls. Fault switches
// set with ayar apply from the next call on, so handles needed for a test are made before a switch
// that would block their creation.
class Veri : public SimTest {
 protected:
  // The caller owns the returned handle and has to destroy it. The checks do not stop the test, so
  // a handle comes back even if an item was refused. Negative item numbers pass through the cast
  // to an unsigned word and are saved with their sign, as -2 is below.
  Kelime yeniKayit(const std::vector<std::pair<std::int32_t, std::string>>& alanlar) {
    Kelime v = k().Create_MDSData(kVeriTuruPLU);
    EXPECT_NE(v, 0u);
    for (const auto& [no, deger] : alanlar) {
      EXPECT_NE(k().MDSData_SetItem(v, static_cast<Kelime>(no), adres(deger)), 0u) << no;
    }
    return v;
  }
};

TEST_F(Veri, KaydedilenPaketinHerBaytiBelli) {
  Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
  ASSERT_NE(paket, 0u);
  // The temporary strings given here are gone once this statement ends, yet the pack saved later
  // has their text, so the record must hold copies of the values.
  Kelime ilk = yeniKayit({{2, "100"},
                          {4, "eski"},
                          {16, std::string(kAnsiTurkce).append(" \t\\x\r\n=son")},
                          {3, ""},
                          {-2, "eksi"},
                          {4, "yeni"}});  // a second write replaces the value in its place
  ASSERT_NE(k().MDSDataPack_Push(paket, ilk), 0u);
  // The pack holds a copy: what happens to the record afterwards does not reach it.
  ASSERT_NE(k().MDSData_SetItem(ilk, 2, adres("sonradan")), 0u);
  ASSERT_NE(k().Destroy_MDSData(ilk), 0u);
  // A record without items can be pushed too, and it counts: the saved header says 2 and the
  // second record is a blank line.
  Kelime bos = yeniKayit({});
  ASSERT_NE(k().MDSDataPack_Push(paket, bos), 0u);
  k().Destroy_MDSData(bos);

  const std::string dosya = yol("paket.txt");
  // The file has to exist beforehand, because SaveFile refuses a missing one.
  dosyaYaz(dosya, "eski içerik, kesilmeli");
  ASSERT_NE(k().MDSDataPack_SaveFile(paket, adres(dosya)), 0u);
  EXPECT_EQ(k().MDSDataPack_GetLastError(paket), 0u);
  // Items keep the order in which they were first set, so 4 stays second with its new value. In
  // item 16 the TAB, backslash, CR and LF are escaped, while '=' and the Turkish bytes are written
  // as they are.
  EXPECT_EQ(dosyaOku(dosya), "SDLSIM-PAKET\t1\t2\t2\r\n"
                             "2=100\t4=yeni\t16=" + std::string(kAnsiTurkce) + " \\t\\\\x\\r\\n=son\t3=\t-2=eksi\r\n"
                             "\r\n");
  k().Destroy_MDSDataPack(paket);
}

TEST_F(Veri, KaydetmeDosyaOlmadanYapilmaz) {
  Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
  const std::string dosya = yol("yok.txt");
  // Cleared first, so a value other than 0 afterwards must come from the refused save.
  sonHataYaz(0);
  EXPECT_EQ(k().MDSDataPack_SaveFile(paket, adres(dosya)), 0u);
  EXPECT_NE(sonHata(), 0u);
  EXPECT_EQ(metin(k().MDSDataPack_GetLastError(paket)), "file not found: " + dosya);
  // The refusal must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(dosya));
  // The error belongs to the last call: a successful one clears it.
  dosyaYaz(dosya, "");
  // The pack has no records, and saving it still counts as success.
  EXPECT_NE(k().MDSDataPack_SaveFile(paket, adres(dosya)), 0u);
  EXPECT_EQ(k().MDSDataPack_GetLastError(paket), 0u);
  k().Destroy_MDSDataPack(paket);
}

TEST_F(Veri, YalnizcaTur2) {
  // Records and packs accept the same single type, 2; its neighbours 1 and 3 are tried to catch a
  // range check in place of an exact one.
  for (Kelime tur : {Kelime{0}, Kelime{1}, Kelime{3}, Kelime{61}}) {
    EXPECT_EQ(k().Create_MDSData(tur), 0u) << tur;
    EXPECT_EQ(k().Create_MDSDataPack(tur), 0u) << tur;
  }
}

TEST_F(Veri, BosDegerAdresiReddedilir) {
  Kelime v = k().Create_MDSData(kVeriTuruPLU);
  // A null address is not the same as an empty text, which is a valid value. The successful call
  // further down clears the error again.
  EXPECT_EQ(k().MDSData_SetItem(v, 16, 0), 0u);
  EXPECT_EQ(metin(k().MDSData_GetLastError(v)), "value address is null");
  EXPECT_NE(k().MDSData_SetItem(v, 16, adres("x")), 0u);
  EXPECT_EQ(k().MDSData_GetLastError(v), 0u);
  k().Destroy_MDSData(v);
}

// A caller that mixes up or reuses handles gets a refusal, never a crash.
TEST_F(Veri, YanlisTutamaklarReddedilir) {
  // Destroyed before the other two are created, so the test also requires that its number is not
  // handed out again at once: if kayit received it, the SetItem on the dead handle would succeed.
  Kelime olu = k().Create_MDSData(kVeriTuruPLU);
  k().Destroy_MDSData(olu);
  Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
  Kelime kayit = k().Create_MDSData(kVeriTuruPLU);
  const std::string bos = "";
  // These are stored here and run in the loop below. Each passes a handle that is zero, dead,
  // unknown or of the wrong kind, and paket and kayit must stay alive through all the refused
  // destroys.
  const std::vector<std::pair<const char*, std::function<Kelime()>>> cagrilar = {
      {"SetItem 0", [&] { return k().MDSData_SetItem(0, 2, adres(bos)); }},
      {"SetItem yok edilmiş", [&] { return k().MDSData_SetItem(olu, 2, adres(bos)); }},
      {"SetItem paketle", [&] { return k().MDSData_SetItem(paket, 2, adres(bos)); }},
      {"GetLastError rastgele", [&] { return k().MDSData_GetLastError(12345); }},
      {"Destroy_MDSData iki kez", [&] { return k().Destroy_MDSData(olu); }},
      {"Destroy_MDSData paketle", [&] { return k().Destroy_MDSData(paket); }},
      {"Push kayıt yerine paket", [&] { return k().MDSDataPack_Push(paket, paket); }},
      {"Push paket yerine kayıt", [&] { return k().MDSDataPack_Push(kayit, kayit); }},
      {"SaveFile kayıtla", [&] { return k().MDSDataPack_SaveFile(kayit, adres(bos)); }},
      {"Pack GetLastError kayıtla", [&] { return k().MDSDataPack_GetLastError(kayit); }},
      {"Destroy_MDSDataPack kayıtla", [&] { return k().Destroy_MDSDataPack(kayit); }},
      {"Destroy agent paketle", [&] { return k().Destroy_SDL_TcpAgent(paket); }},
      {"Start kayıtla", [&] { return k().SDL_Agent_Start(kayit, adres(bos), 1); }},
      {"HasStarted 1", [&] { return k().SDL_Agent_HasStarted(1); }},
      {"Stop 0", [&] { return k().SDL_Agent_Stop(0); }},
      {"Wait 0", [&] { return k().SDL_Agent_Wait(0, 10); }},
      {"Disconnect 0", [&] { return k().SDL_Agent_Disconnect(0, 1, 1); }},
  };
  for (const auto& [ad, cagri] : cagrilar) {
    // Reset for every call, so a code left by the previous one cannot pass for this one's.
    sonHataYaz(0);
    EXPECT_EQ(cagri(), 0u) << ad;
    EXPECT_EQ(sonHata(), static_cast<std::uint32_t>(gecersizTutamakKodu())) << ad;
  }
  // A refused push tells the pack why.
  EXPECT_EQ(metin(k().MDSDataPack_GetLastError(paket)), "unknown data record");
  k().Destroy_MDSData(kayit);
  k().Destroy_MDSDataPack(paket);
}

TEST_F(Veri, BasariliCagriSonHatayaDokunmaz) {
  const std::string dosya = yol("p.txt");
  dosyaYaz(dosya, "");
  // Set after the file is written, so that system calls made in doing so cannot disturb the value.
  // The file has to exist for the save to succeed.
  sonHataYaz(777);
  Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
  Kelime v = k().Create_MDSData(kVeriTuruPLU);
  k().MDSData_SetItem(v, 2, adres("1"));
  k().MDSData_GetLastError(v);
  k().MDSDataPack_Push(paket, v);
  k().MDSDataPack_SaveFile(paket, adres(dosya));
  k().Destroy_MDSData(v);
  k().Destroy_MDSDataPack(paket);
  // A successful call must leave the value alone, not reset it to 0.
  EXPECT_EQ(sonHata(), 777u);
}

// Each data switch, read from the override file at every call: on, then off again.
TEST_F(Veri, HataAnahtarlari) {
  const std::string dosya = yol("p.txt");
  dosyaYaz(dosya, "x");
  // One row holds a switch line, the call it should make fail and the traces expected. The two
  // create rows have no error text to ask for, because a refused create leaves no handle.
  struct Durum {
    const char* satir;
    std::function<Kelime(Kelime paket, Kelime kayit)> cagri;
    std::optional<std::uint32_t> sonHata;                 // set: the last-error value expected
    std::function<Kelime(Kelime paket, Kelime kayit)> hataMetni;  // set: its text
    // Unset in a row that has hataMetni: the call is refused, but asking for its text must return
    // 0.
    std::optional<std::string> metin;
  };
  // Both getters take the pair of handles and ignore the one they do not need, so a row can use
  // either.
  auto veriHatasi = [&](Kelime, Kelime v) { return k().MDSData_GetLastError(v); };
  auto paketHatasi = [&](Kelime p, Kelime) { return k().MDSDataPack_GetLastError(p); };
  // The number after a create switch becomes the last-error value: 31 gives 31, and 0 gives 0,
  // which shows that the planted 12345 was overwritten.
  const std::vector<Durum> durumlar = {
      {"SDLSYNC_SIM_VERI_HATA=31", [&](Kelime, Kelime) { return k().Create_MDSData(kVeriTuruPLU); }, 31u, {}, {}},
      {"SDLSYNC_SIM_PAKET_HATA=0", [&](Kelime, Kelime) { return k().Create_MDSDataPack(kVeriTuruPLU); }, 0u, {}, {}},
      {"SDLSYNC_SIM_ALAN_HATA=16:Ad \xE7ok uzun", [&](Kelime, Kelime v) { return k().MDSData_SetItem(v, 16, adres("a")); },
       {}, veriHatasi, "Ad \xE7ok uzun"},
      {"SDLSYNC_SIM_ALAN_HATA=16", [&](Kelime, Kelime v) { return k().MDSData_SetItem(v, 16, adres("a")); },
       {}, veriHatasi, std::nullopt},
      {"SDLSYNC_SIM_PUSH_HATA=paket dolu", [&](Kelime p, Kelime v) { return k().MDSDataPack_Push(p, v); },
       {}, paketHatasi, "paket dolu"},
      {"SDLSYNC_SIM_PUSH_HATA=", [&](Kelime p, Kelime v) { return k().MDSDataPack_Push(p, v); },
       {}, paketHatasi, std::nullopt},
      {"SDLSYNC_SIM_KAYDET_HATA=disk dolu", [&](Kelime p, Kelime) { return k().MDSDataPack_SaveFile(p, adres(dosya)); },
       {}, paketHatasi, "disk dolu"},
  };
  for (const Durum& d : durumlar) {
    // Made while no switch is on, since the first two rows would otherwise stop these calls as
    // well.
    Kelime paket = k().Create_MDSDataPack(kVeriTuruPLU);
    Kelime kayit = k().Create_MDSData(kVeriTuruPLU);
    ayar({d.satir});
    sonHataYaz(12345);
    EXPECT_EQ(d.cagri(paket, kayit), 0u) << d.satir;
    // Taken before the file is read and the error text fetched, as those could change the value.
    const std::uint32_t hata = sonHata();
    if (d.sonHata) {
      EXPECT_EQ(hata, *d.sonHata) << d.satir;
    }
    EXPECT_EQ(dosyaOku(dosya), "x") << d.satir << ": a refused call must not touch the file";
    if (d.hataMetni) {
      Kelime m = d.hataMetni(paket, kayit);
      EXPECT_EQ(m != 0, d.metin.has_value()) << d.satir;
      if (d.metin) {
        EXPECT_EQ(metin(m), *d.metin) << d.satir;
      }
    }
    // With the switch off the same call on the same handles has to succeed, so a refusal must not
    // damage the record or the pack.
    ayar({});
    Kelime ikinci = d.cagri(paket, kayit);
    // The save row has just written a real pack into the file; the next row expects "x" again.
    dosyaYaz(dosya, "x");
    EXPECT_NE(ikinci, 0u) << d.satir << " (kapatıldıktan sonra)";
    // The result may be a plain success value or a new handle, and its kind is not known here. It
    // is tried as a record first; that returns 0 for a pack, which is then destroyed as one.
    if (ikinci != 0 && ikinci != 1 && ikinci != kayit && ikinci != paket) {
      // A handle the call made: do not leak it.
      if (!k().Destroy_MDSData(ikinci)) k().Destroy_MDSDataPack(ikinci);
    }
    k().Destroy_MDSData(kayit);
    k().Destroy_MDSDataPack(paket);
  }
}

TEST_F(Veri, AlanHatasiYalnizcaOAlan) {
  // Item 15, right beside the faulty one, and item 2 must still be accepted while the switch is
  // on.
  ayar({"SDLSYNC_SIM_ALAN_HATA=16:hayir"});
  Kelime v = k().Create_MDSData(kVeriTuruPLU);
  EXPECT_NE(k().MDSData_SetItem(v, 2, adres("a")), 0u);
  EXPECT_NE(k().MDSData_SetItem(v, 15, adres("a")), 0u);
  EXPECT_EQ(k().MDSData_SetItem(v, 16, adres("a")), 0u);
  k().Destroy_MDSData(v);
}

TEST_F(Veri, CagriKaydi) {
  const std::string kayitDosyasi = yol("cagrilar.txt");
  ayar({"SDLSYNC_SIM_KAYIT=" + kayitDosyasi});
  // Kept in a named variable because its address appears in the log and is computed again for the
  // expected text.
  const std::string deger = "7";
  Kelime v = k().Create_MDSData(kVeriTuruPLU);
  k().MDSData_SetItem(v, 16, adres(deger));
  k().Destroy_MDSData(v);
  k().SDL_Agent_HasStarted(0);  // failed calls are logged too
  ayar({});
  k().Destroy_MDSData(v);  // the log is off again
  const std::string h = std::to_string(v);
  // Handles, item numbers and addresses are logged in decimal, one call a line. A fifth line would
  // mean that the last destroy was still being logged.
  EXPECT_EQ(dosyaOku(kayitDosyasi), "Create_MDSData 2\n"
                                    "MDSData_SetItem " + h + " 16 " + std::to_string(adres(deger)) + "\n"
                                    "Destroy_MDSData " + h + "\n"
                                    "SDL_Agent_HasStarted 0\n");
}

}  // namespace
}  // namespace varnik::sim::test
