#pragma once
// The access key: whether a request's Authorization carries it, and how much wrong keys
// may cost. The right key is served whatever its address has sent before, so the owner
// of the key is never locked out by a program that guesses beside it; what is limited is
// the wrong ones:
//  - after kHataSiniri wrong keys within kPencere an address is locked for kKilitSuresi:
//    its wrong and malformed keys are told so (429), and no other address is affected;
//  - over all addresses at most kGenelSinir wrong keys a minute are answered as wrong;
//    past that every wrong or malformed key is told 429 until that minute is over, so
//    spreading guesses over many addresses, or pushing entries out of the table, buys
//    nothing.
// What keeps a guess from succeeding is the key's length (16 characters or more); the
// limits bound what the guessing costs: answers, log lines and table room. Only a counted
// wrong key adds an address to the table, an entry ends at most two minutes after it
// began, and ended ones go when a minute of the overall limit starts: so the table never
// holds more than kTabloSiniri addresses, and no entry is ever pushed out early.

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
  static constexpr std::size_t kGenelSinir = 100;
  static constexpr std::size_t kTabloSiniri = 4 * kGenelSinir;

  enum class Sonuc { Gecerli, Eksik, Gecersiz, Kilitli };

  struct Karar {
    Sonuc sonuc = Sonuc::Eksik;
    // Gecersiz: the wrong keys from this address within the minute, this one included.
    std::size_t hataSayisi = 0;
    // Kilitli: until the lock-out ends, whole seconds rounded up.
    std::chrono::seconds kalan{0};
    // Kilitli: by the limit over all addresses rather than this address's own.
    bool genelSinir = false;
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

  const std::string anahtar_;
  SaatOku saat_;
  mutable std::mutex mu_;
  std::unordered_map<std::string, Kayit> tablo_;
  // The minute of the limit over all addresses: it starts with the first wrong key after
  // the last one ended.
  std::optional<Saat::time_point> genelBasi_;
  std::size_t genelSayi_ = 0;
};

}  // namespace varnik::erisim
