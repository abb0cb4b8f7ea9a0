#pragma once
// A body that could not be read or decoded: the fixed message callers compare, our own
// sentence on where and why ("ayrinti"), and the status and headers it is answered with.

#include <expected>
#include <string>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::istek {

struct GovdeHatasi {
  unsigned durum = 400;  // 400, or 415 for a charset or coding we do not read
  std::string mesaj;     // one of the fixed messages, exactly
  std::string ayrinti;   // empty when there is nothing to add
  std::vector<http::Baslik> basliklar;

  const std::string& metin() const noexcept { return mesaj; }
};

template <class T>
using GovdeSonucu = std::expected<T, GovdeHatasi>;

}  // namespace varnik::istek
