#include "internal/model/urun_listesi.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "internal/ortak/kodlama.hpp"

namespace varnik::model {
namespace {

// One product's bytes: a flag byte with a bit for each optional number that is present,
// then every field in record order, a number as a zigzag LEB128 integer (an absent one
// takes no byte), a text as its LEB128 length and its bytes. Most numbers and lengths of
// a real product fit in one byte.

struct Boyolcer {
  std::size_t boy = 1;  // the flag byte

  void operator()(const UrunAlani&, std::string_view m) noexcept { boy += uzunlukBoyu(m.size()) + m.size(); }
  void operator()(const UrunAlani&, std::int32_t v) noexcept { boy += uzunlukBoyu(zigzag(v)); }
  void operator()(const UrunAlani&, const std::optional<std::int32_t>& v) noexcept {
    if (v) boy += uzunlukBoyu(zigzag(*v));
  }
};

class Yazici {
 public:
  explicit Yazici(char* p) noexcept : bayrak_(p), p_(p + 1) { *bayrak_ = 0; }

  void operator()(const UrunAlani&, std::string_view m) noexcept {
    p_ = uzunlukYaz(p_, m.size());
    // An empty view may have no address at all.
    if (!m.empty()) std::memcpy(p_, m.data(), m.size());
    p_ += m.size();
  }
  void operator()(const UrunAlani&, std::int32_t v) noexcept { p_ = uzunlukYaz(p_, zigzag(v)); }
  void operator()(const UrunAlani& a, const std::optional<std::int32_t>& v) noexcept {
    if (v) {
      *bayrak_ = static_cast<char>(static_cast<unsigned char>(*bayrak_) | bit_);
      (*this)(a, *v);
    }
    bit_ <<= 1;
  }

 private:
  char* bayrak_;
  char* p_;
  unsigned bit_ = 1;
};

class Okuyucu {
 public:
  explicit Okuyucu(const char* p) noexcept : bayrak_(static_cast<unsigned char>(*p)), p_(p + 1) {}
  // Where the next product begins, once every field has been read.
  const char* son() const noexcept { return p_; }

  void operator()(const UrunAlani&, std::string_view& m) noexcept {
    const auto n = static_cast<std::size_t>(uzunlukOku(p_));
    m = std::string_view(p_, n);
    p_ += n;
  }
  void operator()(const UrunAlani&, std::int32_t& v) noexcept {
    v = zigzagCoz(static_cast<std::uint32_t>(uzunlukOku(p_)));
  }
  void operator()(const UrunAlani& a, std::optional<std::int32_t>& v) noexcept {
    v.reset();
    if (bayrak_ & bit_) (*this)(a, v.emplace());
    bit_ <<= 1;
  }

 private:
  unsigned bayrak_;
  const char* p_;
  unsigned bit_ = 1;
};

static_assert(
    [] {
      std::size_t secimli = 0;
      UrunGorunumu u;
      herAlan(
          [&](const UrunAlani&, const auto& v) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, std::optional<std::int32_t>>) ++secimli;
          },
          u);
      return secimli <= 8;
    }(),
    "the flags of the optional numbers must fit in one byte");

std::size_t kayitBoyu(const UrunGorunumu& u) noexcept {
  Boyolcer b;
  herAlan(b, u);
  return b.boy;
}

// Reads one product at p; returns where the next one begins.
const char* kayitOku(const char* p, UrunGorunumu& u) noexcept {
  Okuyucu o(p);
  herAlan(o, u);
  return o.son();
}

}  // namespace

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
  Yazici yazici(p.bayt.get() + p.dolu);
  herAlan(yazici, u);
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
