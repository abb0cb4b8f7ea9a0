#pragma once
// From a body as it arrived to the text the JSON decoder reads: opened when it came
// compressed, converted to UTF-8 when it declared one of the Windows character sets, its
// UTF-8 byte order mark left out. Each step keeps to the body limit.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "internal/istek/govde_hatasi.hpp"
#include "internal/http/tipler.hpp"

namespace varnik::istek {

// The most a body may hold, as received and after opening or conversion alike; serve
// gives it to the server, which stops reading beyond it.
inline constexpr std::size_t kGovdeSiniri = 32u * 1024 * 1024;

class GovdeMetni {
 public:
  GovdeMetni(const std::string& govde, std::optional<std::string> donusmus, std::size_t bas)
      : govde_(&govde), donusmus_(std::move(donusmus)), bas_(bas) {}

  // What the decoder reads: UTF-8, as far as the sender wrote it so.
  std::string_view metin() const noexcept {
    return std::string_view(donusmus_ ? *donusmus_ : *govde_).substr(bas_);
  }
  // Bytes left out in front (a byte order mark). A position in metin() plus this is the
  // position in the body as received, or in the opened or converted text where it was.
  std::size_t bas() const noexcept { return bas_; }
  // Whether the text is not the body as it arrived.
  bool donusmus() const noexcept { return donusmus_.has_value(); }
  // The opened or converted text itself, taken rather than copied; only when donusmus().
  std::string donusmusMetin() && { return std::move(*donusmus_); }

 private:
  const std::string* govde_;
  std::optional<std::string> donusmus_;
  std::size_t bas_;
};

// "istek gövdesi çok büyük" (400) when the body could not be read in full or would pass
// the limit once opened or converted; "geçersiz istek gövdesi" (400) when its coding is
// damaged; 415 for a content coding or a charset we do not read. The result refers to
// the request's body, which must outlive it.
GovdeSonucu<GovdeMetni> govdeMetni(const http::HttpIstek& istek);

// The charset parameter of a Content-Type value, unquoted; none when it has none.
std::optional<std::string> charsetParametresi(std::string_view icerikTuru);

}  // namespace varnik::istek
