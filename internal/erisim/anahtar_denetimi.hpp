#pragma once
// The access key: whether a request's Authorization carries it, and a table of the
// addresses that keep sending wrong ones. After kHataSiniri wrong keys within kPencere an
// address is locked out for kKilitSuresi; a locked address is told so whatever it sends,
// and no other address is affected. The table holds at most kTabloSiniri addresses, so
// requests from ever new addresses cannot grow it without bound: when it is full, entries
// whose minute has passed go first, then the oldest.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varnik::erisim {

// Equal in a time that depends only on the length of `gelen`, never on where the first
// difference lies.
bool sabitZamandaEsit(std::string_view gelen, std::string_view beklenen) noexcept;

// The token of "Bearer <token>" (the scheme without regard to case, blanks between);
// nothing for any other value or an empty token.
std::optional<std::string_view> bearerDegeri(std::string_view authorization) noexcept;

class AnahtarDenetimi {
 public:
  using Saat = std::chrono::steady_clock;
  using SaatOku = std::function<Saat::time_point()>;

  static constexpr std::size_t kHataSiniri = 10;
  static constexpr std::chrono::minutes kPencere{1};
  static constexpr std::chrono::minutes kKilitSuresi{1};
  static constexpr std::size_t kTabloSiniri = 4096;

  enum class Sonuc { Gecerli, Eksik, Gecersiz, Kilitli };

  struct Karar {
    Sonuc sonuc = Sonuc::Eksik;
    // Gecersiz: the wrong keys from this address within the minute, this one included.
    std::size_t hataSayisi = 0;
    // Kilitli: until the lock-out ends, whole seconds rounded up.
    std::chrono::seconds kalan{0};
  };

  explicit AnahtarDenetimi(std::string anahtar, SaatOku saat = &Saat::now);

  // `authorization` as the request carried it; `adres` the peer's address. Any thread.
  Karar denetle(const std::optional<std::string>& authorization, const std::string& adres);

  std::size_t tabloBoyu() const;

 private:
  struct Kayit {
    Saat::time_point ilkHata;
    std::size_t sayi = 0;
    std::optional<Saat::time_point> kilitBitisi;
  };
  bool bitti(const Kayit& k, Saat::time_point simdi) const;
  void yerAc(Saat::time_point simdi);

  const std::string anahtar_;
  SaatOku saat_;
  mutable std::mutex mu_;
  std::unordered_map<std::string, Kayit> tablo_;
};

}  // namespace varnik::erisim
