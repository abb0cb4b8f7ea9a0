// The 18 exports. Each one logs itself, applies its fault switch, checks its handles and
// hands the work to the agent, task, record or pack it names. Nothing is thrown across
// this boundary, and the thread's last-error value changes only when a call fails.

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "sim/sdlsync/ajan.hpp"
#include "sim/sdlsync/arayuz.hpp"
#include "sim/sdlsync/ayar.hpp"
#include "sim/sdlsync/cagri_kaydi.hpp"
#include "sim/sdlsync/gorev.hpp"
#include "sim/sdlsync/ortam.hpp"
#include "sim/sdlsync/paket_bicimi.hpp"
#include "sim/sdlsync/tutamaklar.hpp"
#include "sim/sdlsync/veri.hpp"

#if defined(_WIN32)
// extern "C" keeps the exported names unmangled, so a host program can look them up by their plain
// names at run time.
#define SDLSIM_DISA_AKTAR extern "C" __declspec(dllexport)
#else
#define SDLSIM_DISA_AKTAR extern "C" __attribute__((visibility("default")))
#endif

namespace varnik::sim {
namespace {

// What an export's body returns to calistir. The presence of hata decides, not its number: a
// failure carrying 0 is still a failure and sets the last-error value to 0.
struct Cikti {
  Kelime deger = 0;
  std::optional<std::uint32_t> hata;  // set: the call failed, with this last-error value
};

// Creating calls pass a handle here and the GetLastError exports an address. The word may also be
// 0, so a returned 0 alone does not prove a failure.
Cikti basari(Kelime deger = 1) { return {deger, std::nullopt}; }
Cikti basarisiz(std::uint32_t kod) { return {0, kod}; }
Cikti basarisiz(SistemHatasi h) { return {0, static_cast<std::uint32_t>(sistemKodu(h))}; }

// The frame around each export: it takes the settings, logs the call, runs the body and turns its
// Cikti into the returned word and the last-error value. The log line is written before the body
// runs, so failed calls are logged too and a blocking call appears before it ends.
template <class Govde>
Kelime calistir(std::string_view ad, std::initializer_list<Kelime> kelimeler, Govde&& govde) noexcept {
  // Reading switches and writing the log may touch the last-error value; a successful
  // call hands the caller's value back unchanged.
  const std::uint32_t onceki = sonHataOku();
  Cikti c;
  try {
    const Ayarlar ayar = Ayarlar::simdiki();
    cagriyiKaydet(ayar, ad, kelimeler);
    c = govde(ayar);
  } catch (...) {
    // Any exception, whatever its type, is reported as lack of memory with a returned 0, including
    // one thrown while reading the settings or building the log line.
    c = basarisiz(SistemHatasi::BellekYok);
  }
  sonHataYaz(c.hata ? *c.hata : onceki);
  return c.deger;
}

// Only reinterprets the word, without a null check or a copy. The exports test for 0 before
// calling it, since building a std::string from a null pointer is undefined.
const char* metinAdresi(Kelime k) { return reinterpret_cast<const char*>(k); }

// Item numbers travel as words; only their low 32 bits carry the signed number.
std::int32_t alanNumarasi(Kelime k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k)); }

// A text switch's value as an error text: an empty value means "no text".
std::optional<std::string> hataMetni(std::string metin) {
  if (metin.empty()) return std::nullopt;
  return metin;
}

// Closes the file on an early exit or an exception. It drops the result of fclose, so paketiKaydet
// closes the written file itself.
struct DosyaKapat {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Dosya = std::unique_ptr<std::FILE, DosyaKapat>;

// Writes the pack into a file that must already exist (the caller makes it).
Cikti paketiKaydet(VeriPaketi& paket, const std::string& yol) {
  // Mode rb serves as the existence test, since wb would create a missing file. The temporary
  // closes the file again before the next statement.
  if (!Dosya(std::fopen(yol.c_str(), "rb"))) {
    // Taken before the message is built, because the string work may change the value it reads.
    const std::int32_t kod = dosyaHatasi();
    paket.hata.koy("file not found: " + yol);
    return basarisiz(static_cast<std::uint32_t>(kod));
  }
  // Opening with wb empties the file at once, so a later write error leaves it without its former
  // content.
  Dosya f(std::fopen(yol.c_str(), "wb"));
  // Written piece by piece: a large pack is never held a second time as one text.
  bool tamam = f && paket.oku([&](std::size_t sayi, const std::vector<std::string>& parcalar) {
    const std::string baslik = paketBasligi(sayi);
    if (std::fwrite(baslik.data(), 1, baslik.size(), f.get()) != baslik.size()) return false;
    for (const std::string& parca : parcalar) {
      if (std::fwrite(parca.data(), 1, parca.size(), f.get()) != parca.size()) return false;
    }
    return true;
  });
  // Buffered bytes may be written only in fclose, so its result counts too. It stands left of &&
  // to run even when writing already failed, and release() keeps the deleter from closing the file
  // a second time.
  if (f) tamam = std::fclose(f.release()) == 0 && tamam;
  if (!tamam) {
    const std::int32_t kod = dosyaHatasi();
    paket.hata.koy("cannot write file: " + yol);
    return basarisiz(static_cast<std::uint32_t>(kod));
  }
  paket.hata.koy(std::nullopt);
  return basari();
}

}  // namespace
}  // namespace varnik::sim

using namespace varnik::sim;

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Create_SDL_TcpAgent() {
  return calistir("Create_SDL_TcpAgent", {}, [](const Ayarlar& ayar) {
    if (auto n = ayar.sayi(anahtar::kAjanOlusturHata)) return basarisiz(*n);
    return basari(tutamaklar().ekle(std::make_shared<Ajan>()));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Destroy_SDL_TcpAgent(Kelime agent) {
  return calistir("Destroy_SDL_TcpAgent", {agent}, [&](const Ayarlar&) {
    // The agent leaves the table before it is ended, so a second Destroy with the same handle
    // fails with GecersizTutamak. The local pointer keeps the object alive during sonlandir.
    auto ajan = tutamaklar().cikar<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    ajan->sonlandir();
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_Start(Kelime agent, Kelime bosMetin, Kelime bir) {
  return calistir("SDL_Agent_Start", {agent, bosMetin, bir}, [&](const Ayarlar& ayar) {
    // The switch comes before the handle lookup, so the forced error appears even for an unknown
    // handle. bosMetin and bir are only logged.
    if (auto n = ayar.sayi(anahtar::kAjanBaslatHata)) return basarisiz(*n);
    auto ajan = tutamaklar().bul<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    ajan->baslat();
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_Stop(Kelime agent) {
  return calistir("SDL_Agent_Stop", {agent}, [&](const Ayarlar&) {
    auto ajan = tutamaklar().bul<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    ajan->durdur();
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_Wait(Kelime agent, Kelime ms) {
  return calistir("SDL_Agent_Wait", {agent, ms}, [&](const Ayarlar&) {
    auto ajan = tutamaklar().bul<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    // Only the low 32 bits count, read as unsigned: 0xFFFFFFFF becomes 4294967295 ms, about 49.7
    // days, with no special meaning given to it here.
    if (!ajan->bekle(std::chrono::milliseconds(static_cast<std::uint32_t>(ms)))) {
      return basarisiz(SistemHatasi::ZamanAsimi);
    }
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_HasStarted(Kelime agent) {
  return calistir("SDL_Agent_HasStarted", {agent}, [&](const Ayarlar&) {
    auto ajan = tutamaklar().bul<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    // A stopped agent gives 0 as a success and an unknown handle gives 0 as a failure. Only the
    // last-error value tells them apart, and a success leaves it as it was, so a caller has to set
    // it beforehand.
    return basari(ajan->calisiyorMu() ? 1 : 0);
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_Connect(Kelime agent, Kelime baglantiNoAdresi, Kelime task) {
  return calistir("SDL_Agent_Connect", {agent, baglantiNoAdresi, task}, [&](const Ayarlar& ayar) {
    if (auto n = ayar.sayi(anahtar::kBaglanHata)) return basarisiz(*n);
    auto ajan = tutamaklar().bul<Ajan>(agent);
    auto gorev = tutamaklar().bul<Gorev>(task);
    // One missing object is enough to fail. The local pointers keep agent and task alive for the
    // length of the call.
    if (!ajan || !gorev) return basarisiz(SistemHatasi::GecersizTutamak);
    if (baglantiNoAdresi == 0) return basarisiz(SistemHatasi::GecersizArguman);
    auto r = ajan->baglan(*gorev, reinterpret_cast<std::uint32_t*>(baglantiNoAdresi), ayar);
    if (!r) return basarisiz(r.error());
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI SDL_Agent_Disconnect(Kelime agent, Kelime baglantiNo, Kelime bir) {
  return calistir("SDL_Agent_Disconnect", {agent, baglantiNo, bir}, [&](const Ayarlar&) {
    auto ajan = tutamaklar().bul<Ajan>(agent);
    if (!ajan) return basarisiz(SistemHatasi::GecersizTutamak);
    if (!ajan->kes(static_cast<std::uint32_t>(baglantiNo))) return basarisiz(SistemHatasi::GecersizArguman);
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Create_SDLTask(Kelime kod, Kelime dosya, Kelime ip, Kelime port, Kelime sifir,
                                                      Kelime geriCagirma, Kelime bir) {
  return calistir("Create_SDLTask", {kod, dosya, ip, port, sifir, geriCagirma, bir}, [&](const Ayarlar& ayar) {
    if (auto n = ayar.sayi(anahtar::kGorevHata)) return basarisiz(*n);
    if (dosya == 0 || ip == 0) return basarisiz(SistemHatasi::GecersizArguman);
    // The two texts are copied into the task's strings, so the caller's buffers are no longer
    // needed once the call returns. The port keeps its low 16 bits: 70536 becomes 5000. A callback
    // word of 0 becomes a null pointer, which Gorev allows, while sifir and bir are only logged.
    auto gorev = std::make_shared<Gorev>(Gorev{kod, metinAdresi(dosya), metinAdresi(ip),
                                               static_cast<std::uint16_t>(port & 0xFFFF),
                                               reinterpret_cast<GeriCagirma>(geriCagirma)});
    return basari(tutamaklar().ekle(std::move(gorev)));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Create_MDSData(Kelime tur) {
  return calistir("Create_MDSData", {tur}, [&](const Ayarlar& ayar) {
    if (auto n = ayar.sayi(anahtar::kVeriHata)) return basarisiz(*n);
    if (tur != kVeriTuruPLU) return basarisiz(SistemHatasi::GecersizArguman);
    return basari(tutamaklar().ekle(std::make_shared<VeriKaydi>()));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Destroy_MDSData(Kelime veri) {
  return calistir("Destroy_MDSData", {veri}, [&](const Ayarlar&) {
    if (!tutamaklar().cikar<VeriKaydi>(veri)) return basarisiz(SistemHatasi::GecersizTutamak);
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI MDSData_SetItem(Kelime veri, Kelime alanNo, Kelime deger) {
  return calistir("MDSData_SetItem", {veri, alanNo, deger}, [&](const Ayarlar& ayar) {
    // The record is looked up before the fault switch because the switch leaves its text in that
    // record.
    auto kayit = tutamaklar().bul<VeriKaydi>(veri);
    if (!kayit) return basarisiz(SistemHatasi::GecersizTutamak);
    // A word of 0xFFFFFFFF becomes -1, and so does its sign-extended 64-bit form, so both ways of
    // passing a negative number match.
    const std::int32_t no = alanNumarasi(alanNo);
    if (auto ah = ayar.alanHatasi(); ah && ah->alanNo == no) {
      kayit->hata.koy(ah->metin);
      return basarisiz(SistemHatasi::GecersizArguman);
    }
    if (deger == 0) {
      kayit->hata.koy("value address is null");
      return basarisiz(SistemHatasi::GecersizArguman);
    }
    kayit->alanYaz(no, metinAdresi(deger));
    kayit->hata.koy(std::nullopt);
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI MDSData_GetLastError(Kelime veri) {
  return calistir("MDSData_GetLastError", {veri}, [&](const Ayarlar&) {
    auto kayit = tutamaklar().bul<VeriKaydi>(veri);
    if (!kayit) return basarisiz(SistemHatasi::GecersizTutamak);
    return basari(reinterpret_cast<Kelime>(kayit->hata.adres()));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Create_MDSDataPack(Kelime tur) {
  return calistir("Create_MDSDataPack", {tur}, [&](const Ayarlar& ayar) {
    if (auto n = ayar.sayi(anahtar::kPaketHata)) return basarisiz(*n);
    if (tur != kVeriTuruPLU) return basarisiz(SistemHatasi::GecersizArguman);
    return basari(tutamaklar().ekle(std::make_shared<VeriPaketi>()));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI Destroy_MDSDataPack(Kelime paket) {
  return calistir("Destroy_MDSDataPack", {paket}, [&](const Ayarlar&) {
    if (!tutamaklar().cikar<VeriPaketi>(paket)) return basarisiz(SistemHatasi::GecersizTutamak);
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI MDSDataPack_Push(Kelime paket, Kelime veri) {
  return calistir("MDSDataPack_Push", {paket, veri}, [&](const Ayarlar& ayar) {
    // An unknown pack can only give the last-error number, since the text of a failure is kept in
    // the pack itself. That is why this lookup precedes the fault switch.
    auto p = tutamaklar().bul<VeriPaketi>(paket);
    if (!p) return basarisiz(SistemHatasi::GecersizTutamak);
    if (auto metin = ayar.metin(anahtar::kPushHata)) {
      p->hata.koy(hataMetni(std::move(*metin)));
      return basarisiz(SistemHatasi::GecersizArguman);
    }
    auto kayit = tutamaklar().bul<VeriKaydi>(veri);
    // A bad record handle is noted in the pack, because there is no record to hold the text.
    if (!kayit) {
      p->hata.koy("unknown data record");
      return basarisiz(SistemHatasi::GecersizTutamak);
    }
    p->ekle(*kayit);
    p->hata.koy(std::nullopt);
    return basari();
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI MDSDataPack_SaveFile(Kelime paket, Kelime yol) {
  return calistir("MDSDataPack_SaveFile", {paket, yol}, [&](const Ayarlar& ayar) {
    auto p = tutamaklar().bul<VeriPaketi>(paket);
    if (!p) return basarisiz(SistemHatasi::GecersizTutamak);
    if (auto metin = ayar.metin(anahtar::kKaydetHata)) {
      p->hata.koy(hataMetni(std::move(*metin)));
      return basarisiz(SistemHatasi::GecersizArguman);
    }
    if (yol == 0) {
      p->hata.koy("file path is null");
      return basarisiz(SistemHatasi::GecersizArguman);
    }
    return paketiKaydet(*p, metinAdresi(yol));
  });
}

SDLSIM_DISA_AKTAR Kelime SDLSIM_CAGRI MDSDataPack_GetLastError(Kelime paket) {
  return calistir("MDSDataPack_GetLastError", {paket}, [&](const Ayarlar&) {
    auto p = tutamaklar().bul<VeriPaketi>(paket);
    if (!p) return basarisiz(SistemHatasi::GecersizTutamak);
    return basari(reinterpret_cast<Kelime>(p->hata.adres()));
  });
}

// The definitions above and the types callers bind them with must never drift apart.
#define SDLSIM_AYNI_IMZA(ad) static_assert(std::is_same_v<decltype(&ad), disa::ad>, #ad)
// Compares the whole function type, parameters and return type included, at compile time. A new
// export needs its own line here, or its type goes unchecked.
SDLSIM_AYNI_IMZA(Create_SDL_TcpAgent);
SDLSIM_AYNI_IMZA(Destroy_SDL_TcpAgent);
SDLSIM_AYNI_IMZA(SDL_Agent_Start);
SDLSIM_AYNI_IMZA(SDL_Agent_Stop);
SDLSIM_AYNI_IMZA(SDL_Agent_Wait);
SDLSIM_AYNI_IMZA(SDL_Agent_HasStarted);
SDLSIM_AYNI_IMZA(SDL_Agent_Connect);
SDLSIM_AYNI_IMZA(SDL_Agent_Disconnect);
SDLSIM_AYNI_IMZA(Create_SDLTask);
SDLSIM_AYNI_IMZA(Create_MDSData);
SDLSIM_AYNI_IMZA(Destroy_MDSData);
SDLSIM_AYNI_IMZA(MDSData_SetItem);
SDLSIM_AYNI_IMZA(MDSData_GetLastError);
SDLSIM_AYNI_IMZA(Create_MDSDataPack);
SDLSIM_AYNI_IMZA(Destroy_MDSDataPack);
SDLSIM_AYNI_IMZA(MDSDataPack_Push);
SDLSIM_AYNI_IMZA(MDSDataPack_SaveFile);
SDLSIM_AYNI_IMZA(MDSDataPack_GetLastError);
