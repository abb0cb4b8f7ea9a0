/*
 * Puts the questions in turn, the parent, its session, then this process's own, and stops at the
 * first answer that settles the mode.
 */
#include "cmd/api/mod.hpp"

#include "internal/ortak/metin.hpp"

namespace varnik {
namespace {

constexpr std::string_view kServisYoneticisi = "services.exe";

}  // namespace

bool servisModuKarari(std::string_view ebeveynAdi, bool ebeveynBulundu, std::uint32_t oturum) {
  if (!ebeveynBulundu || oturum != 0) return false;
  return asciiHarfsizEsit(ebeveynAdi, kServisYoneticisi);
}

Sonuclu<bool> servisModuSorgula(const ModSorulari& sorular) {
  auto ebeveyn = sorular.ebeveyn();
  if (!ebeveyn) return hataDon(ebeveyn.error());
  if (!ebeveyn->bulundu || !asciiHarfsizEsit(ebeveyn->ad, kServisYoneticisi)) return false;

  auto oturum = sorular.oturum(ebeveyn->no);
  if (oturum && oturum->durum == OturumYaniti::Durum::SurecYok) return false;
  if (oturum && oturum->durum == OturumYaniti::Durum::Okundu) {
    return servisModuKarari(ebeveyn->ad, true, oturum->oturum);
  }
  // Reached on ErisimYok and on an error from oturum alike; that error is dropped here, so it
  // never reaches the caller.
  auto kendi = sorular.kendiOturumu();
  if (!kendi) return false;
  return servisModuKarari(ebeveyn->ad, true, *kendi);
}

}  // namespace varnik
