#include "internal/model/urun_listesi.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace varnik::model {
namespace {

// One product's bytes: a flag byte (which format numbers are present), the numbers as
// zigzag LEB128 integers (BirimNo, GrupNo, EtiketFormatNo and BarkodFormatNo when
// present, RafOmruGun), then the six texts, each as its LEB128 length and its bytes.
// Most numbers and lengths of a real product fit in one byte.
constexpr unsigned char kEtiketFormatVar = 1;
constexpr unsigned char kBarkodFormatVar = 2;

std::uint32_t zigzag(std::int32_t v) noexcept {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
std::int32_t zigzagCoz(std::uint32_t v) noexcept {
  return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

std::size_t uzunlukBoyu(std::uint64_t v) noexcept {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

char* uzunlukYaz(char* p, std::uint64_t v) noexcept {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

// Only reads what uzunlukYaz wrote into the list itself, so no bound is checked.
std::uint64_t uzunlukOku(const char*& p) noexcept {
  std::uint64_t v = 0;
  int kaydir = 0;
  for (;;) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= static_cast<std::uint64_t>(b & 0x7F) << kaydir;
    if (b < 0x80) return v;
    kaydir += 7;
  }
}

std::array<std::string_view, 6> metinleri(const UrunGorunumu& u) noexcept {
  return {u.PluNo, u.IndeksNo, u.Barkod, u.Ad, u.Fiyat, u.EtiketFlag};
}

std::size_t kayitBoyu(const UrunGorunumu& u) noexcept {
  std::size_t n = 1 + uzunlukBoyu(zigzag(u.BirimNo)) + uzunlukBoyu(zigzag(u.GrupNo)) +
                  uzunlukBoyu(zigzag(u.RafOmruGun));
  if (u.EtiketFormatNo) n += uzunlukBoyu(zigzag(*u.EtiketFormatNo));
  if (u.BarkodFormatNo) n += uzunlukBoyu(zigzag(*u.BarkodFormatNo));
  for (const std::string_view m : metinleri(u)) n += uzunlukBoyu(m.size()) + m.size();
  return n;
}

void kayitYaz(char* p, const UrunGorunumu& u) noexcept {
  unsigned char bayrak = 0;
  if (u.EtiketFormatNo) bayrak |= kEtiketFormatVar;
  if (u.BarkodFormatNo) bayrak |= kBarkodFormatVar;
  *p++ = static_cast<char>(bayrak);
  p = uzunlukYaz(p, zigzag(u.BirimNo));
  p = uzunlukYaz(p, zigzag(u.GrupNo));
  if (u.EtiketFormatNo) p = uzunlukYaz(p, zigzag(*u.EtiketFormatNo));
  if (u.BarkodFormatNo) p = uzunlukYaz(p, zigzag(*u.BarkodFormatNo));
  p = uzunlukYaz(p, zigzag(u.RafOmruGun));
  for (const std::string_view m : metinleri(u)) {
    p = uzunlukYaz(p, m.size());
    // An empty view may have no address at all.
    if (!m.empty()) std::memcpy(p, m.data(), m.size());
    p += m.size();
  }
}

// Reads one product at p; returns where the next one begins.
const char* kayitOku(const char* p, UrunGorunumu& u) noexcept {
  const auto bayrak = static_cast<unsigned char>(*p++);
  const auto sayi = [&p] { return zigzagCoz(static_cast<std::uint32_t>(uzunlukOku(p))); };
  u.BirimNo = sayi();
  u.GrupNo = sayi();
  u.EtiketFormatNo.reset();
  u.BarkodFormatNo.reset();
  if (bayrak & kEtiketFormatVar) u.EtiketFormatNo = sayi();
  if (bayrak & kBarkodFormatVar) u.BarkodFormatNo = sayi();
  u.RafOmruGun = sayi();
  for (std::string_view* m : {&u.PluNo, &u.IndeksNo, &u.Barkod, &u.Ad, &u.Fiyat, &u.EtiketFlag}) {
    const auto n = static_cast<std::size_t>(uzunlukOku(p));
    *m = std::string_view(p, n);
    p += n;
  }
  return p;
}

}  // namespace

Urun UrunGorunumu::urun() const {
  Urun u;
  u.PluNo = std::string(PluNo);
  u.IndeksNo = std::string(IndeksNo);
  u.Barkod = std::string(Barkod);
  u.Ad = std::string(Ad);
  u.Fiyat = std::string(Fiyat);
  u.BirimNo = BirimNo;
  u.GrupNo = GrupNo;
  u.EtiketFormatNo = EtiketFormatNo;
  u.BarkodFormatNo = BarkodFormatNo;
  u.EtiketFlag = std::string(EtiketFlag);
  u.RafOmruGun = RafOmruGun;
  return u;
}

UrunGorunumu gorunum(const Urun& u) noexcept {
  return {u.PluNo,   u.IndeksNo,       u.Barkod,         u.Ad,         u.Fiyat,     u.BirimNo,
          u.GrupNo, u.EtiketFormatNo, u.BarkodFormatNo, u.EtiketFlag, u.RafOmruGun};
}

UrunListesi::UrunListesi(std::initializer_list<Urun> urunler) {
  for (const Urun& u : urunler) ekle(u);
}

UrunListesi::UrunListesi(const std::vector<Urun>& urunler) {
  for (const Urun& u : urunler) ekle(u);
}

UrunListesi::UrunListesi(const UrunListesi& o) : sayi_(o.sayi_) {
  parcalar_.reserve(o.parcalar_.size());
  for (const Parca& p : o.parcalar_) {
    Parca kopya{std::make_unique_for_overwrite<char[]>(p.dolu), p.dolu, p.dolu};
    std::memcpy(kopya.bayt.get(), p.bayt.get(), p.dolu);
    parcalar_.push_back(std::move(kopya));
  }
}

UrunListesi& UrunListesi::operator=(const UrunListesi& o) {
  if (this != &o) *this = UrunListesi(o);
  return *this;
}

void UrunListesi::ekle(const UrunGorunumu& u) {
  const std::size_t boy = kayitBoyu(u);
  if (parcalar_.empty() || parcalar_.back().kapasite - parcalar_.back().dolu < boy) {
    const std::size_t kapasite = std::max(boy, kParcaBoyu);
    // Should the chunk's entry not fit, the new chunk goes with the temporary.
    parcalar_.push_back(Parca{std::make_unique_for_overwrite<char[]>(kapasite), kapasite, 0});
  }
  Parca& p = parcalar_.back();
  kayitYaz(p.bayt.get() + p.dolu, u);
  p.dolu += boy;
  ++sayi_;
}

void UrunListesi::clear() noexcept {
  std::vector<Parca>().swap(parcalar_);
  sayi_ = 0;
}

std::vector<Urun> UrunListesi::urunler() const {
  std::vector<Urun> v;
  v.reserve(sayi_);
  for (const UrunGorunumu& u : *this) v.push_back(u.urun());
  return v;
}

std::size_t UrunListesi::doluBayt() const noexcept {
  std::size_t n = 0;
  for (const Parca& p : parcalar_) n += p.dolu;
  return n;
}

UrunListesi::const_iterator::const_iterator(const UrunListesi* liste, std::size_t parca, std::size_t yer) noexcept
    : liste_(liste), parca_(parca), yer_(yer) {
  oku();
}

void UrunListesi::const_iterator::oku() noexcept {
  const auto& parcalar = liste_->parcalar_;
  if (parca_ < parcalar.size() && yer_ == parcalar[parca_].dolu) {
    ++parca_;
    yer_ = 0;
  }
  if (parca_ >= parcalar.size()) {
    parca_ = parcalar.size();
    yer_ = 0;
    return;
  }
  const char* bas = parcalar[parca_].bayt.get();
  sonraki_ = static_cast<std::size_t>(kayitOku(bas + yer_, gorunum_) - bas);
}

UrunListesi::const_iterator& UrunListesi::const_iterator::operator++() noexcept {
  yer_ = sonraki_;
  oku();
  return *this;
}

}  // namespace varnik::model
