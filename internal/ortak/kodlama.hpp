#pragma once
// Variable-length integers in memory: LEB128 (seven bits a byte, the high bit set on every
// byte but the last) and, for signed values, zigzag, which maps small negative numbers to
// small unsigned ones so that they stay short too. Values up to 127 take one byte.
//
// Only for bytes this program wrote itself: the reader trusts its input and checks no
// bound.

#include <cstddef>
#include <cstdint>

namespace varnik {

constexpr std::uint32_t zigzag(std::int32_t v) noexcept {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

constexpr std::int32_t zigzagCoz(std::uint32_t v) noexcept {
  return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Bytes that uzunlukYaz takes for v.
constexpr std::size_t uzunlukBoyu(std::uint64_t v) noexcept {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Writes v at p; returns where the next value begins.
inline char* uzunlukYaz(char* p, std::uint64_t v) noexcept {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

// Reads the value at p and moves p past it.
inline std::uint64_t uzunlukOku(const char*& p) noexcept {
  std::uint64_t v = 0;
  int kaydir = 0;
  for (;;) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= static_cast<std::uint64_t>(b & 0x7F) << kaydir;
    if (b < 0x80) return v;
    kaydir += 7;
  }
}

}  // namespace varnik
