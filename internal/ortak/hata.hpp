#pragma once
// Errors are values: a Turkish message, optionally wrapping the error that caused it.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnik {

class Hata {
 public:
  explicit Hata(std::string metin) : metin_(std::move(metin)) {}

  // "own text: cause text"; the cause stays reachable through neden().
  static Hata sar(std::string_view kendi, Hata neden);

  // An error that is a platform error number (Windows last-error value, errno),
  // carrying the system's text for it.
  static Hata sistem(std::uint32_t kod, std::string metin);

  // "own text: cause text" around a platform error: the number is on the error itself as
  // well as on its cause, so a reader of either finds it.
  static Hata sistemSar(std::string_view kendi, Hata neden);

  const std::string& metin() const noexcept { return metin_; }
  const Hata* neden() const noexcept { return neden_.get(); }
  std::optional<std::uint32_t> sistemKodu() const noexcept { return sistemKodu_; }

 private:
  std::string metin_;
  std::shared_ptr<const Hata> neden_;
  std::optional<std::uint32_t> sistemKodu_;
};

// A result that is either a value or an error. std::expected itself is not [[nodiscard]],
// so a call whose error nobody reads would compile silently; this one makes the compiler
// say so. A drop that is meant gets a (void) cast and a comment saying why.
template <class T>
class [[nodiscard]] Sonuclu : public std::expected<T, Hata> {
 public:
  using std::expected<T, Hata>::expected;
  using std::expected<T, Hata>::operator=;
  Sonuclu() = default;
  Sonuclu(std::expected<T, Hata> e) : std::expected<T, Hata>(std::move(e)) {}
};
using Durum = Sonuclu<void>;

inline std::unexpected<Hata> hataDon(std::string metin) { return std::unexpected(Hata(std::move(metin))); }
inline std::unexpected<Hata> hataDon(Hata h) { return std::unexpected(std::move(h)); }

}  // namespace varnik
