#pragma once
// Tests written before bodies carried a reason compare whole answers: this takes the
// "ayrinti" key out, so those tests still pin every other byte, the message included.

#include <string>
#include <string_view>

namespace varnik::test {

// The body without its `,"ayrinti":"…"` member; unchanged when it has none.
inline std::string ayrintisiz(std::string govde) {
  constexpr std::string_view kAnahtar = ",\"ayrinti\":\"";
  const auto bas = govde.find(kAnahtar);
  if (bas == std::string::npos) return govde;
  std::size_t i = bas + kAnahtar.size();
  while (i < govde.size() && govde[i] != '"') i += govde[i] == '\\' ? 2 : 1;
  govde.erase(bas, i + 1 - bas);
  return govde;
}

inline bool ayrintiVar(std::string_view govde) { return govde.find(",\"ayrinti\":\"") != std::string_view::npos; }

}  // namespace varnik::test
