/*
 * Carries out received scale tasks against an in-memory product table and builds their answers.
 * isle is the entry point: a configured error ends it before the task code is looked at, otherwise
 * a send fills urunler_, a delete-all empties it and a query goes to bilgiVer. mu_ guards the
 * table. The two static helpers work from their arguments alone, so calling them before or after
 * isle changes nothing.
 */
#include "sim/terazi/terazi.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "sim/ortak/protokol.hpp"
#include "sim/terazi/kayit_json.hpp"

namespace varnik::sim {
namespace {

// Task codes and TaskError values as the library uses them.
constexpr std::uint32_t kUrunGonder = 2;
constexpr std::uint32_t kBilgiAl = 61;
constexpr std::uint32_t kTumunuSil = 92;
constexpr std::int32_t kDosyaYok = 1;
constexpr std::int32_t kDesteklenmeyenIslem = 2;
constexpr std::int32_t kBozukVeri = 4;

constexpr std::int32_t kPluAlani = 2;

std::string pluNo(const UrunKaydi& u) {
  // The first item numbered 2 wins. Records without one get the empty key and so replace each
  // other in the table.
  for (const Alan& a : u) {
    if (a.no == kPluAlani) return a.deger;
  }
  return {};
}

}  // namespace

Terazi::Terazi(std::optional<HataYaniti> hata, std::optional<std::string> bilgiDosyasi)
    : hata_(hata), bilgiDosyasi_(std::move(bilgiDosyasi)) {}

std::string Terazi::kayitSatiri(std::uint32_t kod, std::string_view govde) {
  if (kod != kUrunGonder) return gorevSatiri(kod);
  auto urunler = protokol::urunleriOku(govde);
  return urunler ? urunKaydiSatiri(kod, *urunler) : bozukGorevSatiri(kod);
}

std::size_t Terazi::gonderilenUrunSayisi(std::uint32_t kod, std::string_view govde) {
  if (kod != kUrunGonder) return 0;
  std::size_t n = 0;
  // Records ahead of a fault have already been counted, so a failed read must drop n.
  if (!protokol::urunleriGez(govde, [&n](UrunKaydi&&) { ++n; })) return 0;
  return n;
}

TeraziYaniti Terazi::isle(std::uint32_t kod, std::string_view govde) {
  if (hata_) return {hata_->gorevHatasi, hata_->sistemHatasi, {}};
  switch (kod) {
    case kUrunGonder: {
      // Checked whole first, so a broken body changes nothing; then taken record by
      // record, as a list of millions of records would not fit beside its body.
      if (!protokol::urunleriGez(govde, [](UrunKaydi&&) {})) return {kBozukVeri, 0, {}};
      std::lock_guard k(mu_);
      static_cast<void>(protokol::urunleriGez(govde, [this](UrunKaydi&& u) {
        // The key is copied out before u is moved into the map.
        std::string plu = pluNo(u);
        urunler_.insert_or_assign(std::move(plu), std::move(u));
      }));
      return {};
    }
    case kBilgiAl:
      return bilgiVer();
    case kTumunuSil: {
      std::lock_guard k(mu_);
      urunler_.clear();
      return {};
    }
    default:
      return {kDesteklenmeyenIslem, 0, {}};
  }
}

std::size_t Terazi::urunSayisi() const {
  std::lock_guard k(mu_);
  return urunler_.size();
}

TeraziYaniti Terazi::bilgiVer() const {
  if (!bilgiDosyasi_) {
    // urunSayisi locks mu_, which is not recursive, so the caller must not hold it here.
    return {0, 0, "INF\t0\tTERAZI-SIM\t1.0\t" + std::to_string(urunSayisi()) + "\r\n"};
  }
  std::ifstream f(*bilgiDosyasi_, std::ios::binary);
  if (!f) return {kDosyaYok, errno != 0 ? errno : ENOENT, {}};
  return {0, 0, std::string(std::istreambuf_iterator<char>(f), {})};
}

}  // namespace varnik::sim
