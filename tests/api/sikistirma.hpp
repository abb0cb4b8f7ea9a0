#pragma once
// Compressed bodies as clients send them, made with Beast's deflate stream: bare deflate,
// the zlib format and gzip, the wrappers written here by their RFCs (1950, 1952) so the
// tests do not lean on the bridge's own reading of them.

#include <boost/beast/zlib/deflate_stream.hpp>
#include <boost/crc.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnik::test {

inline std::string hamDeflate(std::string_view veri) {
  boost::beast::zlib::deflate_stream akis;
  akis.reset(6, 15, 8, boost::beast::zlib::Strategy::normal);
  std::string cikti(akis.upper_bound(veri.size()) + 64, '\0');
  boost::beast::zlib::z_params zs;
  zs.next_in = veri.data();
  zs.avail_in = veri.size();
  zs.next_out = cikti.data();
  zs.avail_out = cikti.size();
  boost::beast::error_code ec;
  akis.write(zs, boost::beast::zlib::Flush::finish, ec);
  if (ec != boost::beast::zlib::error::end_of_stream) throw std::runtime_error("deflate: " + ec.message());
  cikti.resize(cikti.size() - zs.avail_out);
  return cikti;
}

inline void ekleLE32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

inline std::string gzipUyesi(std::string_view veri) {
  std::string s("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  s += hamDeflate(veri);
  boost::crc_32_type crc;
  crc.process_bytes(veri.data(), veri.size());
  ekleLE32(s, crc.checksum());
  ekleLE32(s, static_cast<std::uint32_t>(veri.size()));
  return s;
}

inline std::string zlibBicimi(std::string_view veri) {
  std::uint32_t a = 1, b = 0;
  for (const char c : veri) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  std::string s("\x78\x9c", 2);
  s += hamDeflate(veri);
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((b << 16 | a) >> (8 * i) & 0xFF));
  return s;
}

}  // namespace varnik::test
