#include "internal/http/icerik_kodlamasi.hpp"

#include <boost/beast/zlib/inflate_stream.hpp>
#include <boost/crc.hpp>

#include <algorithm>
#include <cstdint>

#include "internal/ortak/metin.hpp"

namespace varnik::http {
namespace {

namespace zlib = boost::beast::zlib;

std::string_view kirp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::uint32_t okuLE32(std::string_view v, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(v[i])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 3])) << 24;
}

std::uint32_t okuBE32(std::string_view v, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(v[i])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(v[i + 3]));
}

// The inflate stream leaves the zlib format's checksum to its caller.
std::uint32_t adler32(std::string_view v) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = 1, b = 0;
  // 5552 bytes is the most that fits before the sums must be reduced.
  for (std::size_t bas = 0; bas < v.size(); bas += 5552) {
    for (const char c : v.substr(bas, 5552)) {
      a += static_cast<unsigned char>(c);
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return b << 16 | a;
}

std::uint32_t crc32(std::string_view v) {
  boost::crc_32_type crc;
  crc.process_bytes(v.data(), v.size());
  return crc.checksum();
}

Acilmis bozuk(std::size_t konum, bool eksik = false) {
  Acilmis a;
  a.durum = Acilmis::Durum::Bozuk;
  a.konum = konum;
  a.eksik = eksik;
  return a;
}

Acilmis sinirAsildi() {
  Acilmis a;
  a.durum = Acilmis::Durum::SinirAsildi;
  return a;
}

// Room for `boy` bytes in `s` with no more capacity than that: a string's own growth
// may double its capacity, which near the limit would be twice the limit.
void buyut(std::string& s, std::size_t boy) {
  if (boy > s.capacity()) {
    std::string yeni;
    yeni.reserve(boy);
    yeni.append(s);
    s.swap(yeni);
  }
  s.resize(boy);
}

// One bare deflate stream from veri[bas], appended to `cikti`, which never grows beyond
// one byte past the limit. `son` is where the reader stood when the stream ended: the
// inflate stream may have taken a few bytes past the stream's last one into its bit
// buffer by then (see trailerBul).
std::optional<Acilmis> sis(std::string_view veri, std::size_t bas, std::string& cikti, std::size_t sinir,
                           std::size_t& son) {
  zlib::inflate_stream akis;
  akis.reset(15);
  zlib::z_params zs;
  zs.next_in = veri.data() + bas;
  zs.avail_in = veri.size() - bas;
  std::size_t yazilan = cikti.size();
  while (true) {
    if (yazilan == cikti.size()) {
      if (cikti.size() > sinir) return sinirAsildi();
      // Doubling, and straight to the limit's end once half way, so the last step copies
      // at most half the limit.
      std::size_t yeni = std::max<std::size_t>(64 * 1024, cikti.size() * 2);
      if (yeni >= sinir) yeni = sinir + 1;
      buyut(cikti, yeni);
    }
    zs.next_out = cikti.data() + yazilan;
    zs.avail_out = cikti.size() - yazilan;
    boost::beast::error_code ec;
    akis.write(zs, zlib::Flush::sync, ec);
    yazilan = cikti.size() - zs.avail_out;
    const std::size_t okunan = static_cast<const char*>(zs.next_in) - veri.data();
    if (ec == zlib::error::end_of_stream) {
      if (yazilan > sinir) return sinirAsildi();
      cikti.resize(yazilan);
      son = okunan;
      return std::nullopt;
    }
    if (ec == zlib::error::need_buffers) {
      // No progress with room left to write: the input ran out before the stream's end.
      if (zs.avail_out > 0) {
        cikti.resize(yazilan);
        return bozuk(okunan, true);
      }
      continue;
    }
    if (ec) {
      cikti.resize(yazilan);
      return bozuk(okunan);
    }
  }
}

// A gzip member's header (RFC 1952): its length, or none when it is not one.
std::optional<std::size_t> gzipBasligi(std::string_view v, std::size_t bas, bool& eksik) {
  eksik = false;
  auto yeter = [&](std::size_t i) {
    if (i <= v.size()) return true;
    eksik = true;
    return false;
  };
  // Bytes that are not a member's start are damage, not a member cut short.
  constexpr std::string_view kImza("\x1f\x8b\x08", 3);
  if (!kImza.starts_with(v.substr(bas, 3))) return std::nullopt;
  if (!yeter(bas + 10)) return std::nullopt;
  const auto bayraklar = static_cast<unsigned char>(v[bas + 3]);
  if (bayraklar & 0xE0) return std::nullopt;
  std::size_t i = bas + 10;
  if (bayraklar & 0x04) {  // FEXTRA
    if (!yeter(i + 2)) return std::nullopt;
    i += 2 + (static_cast<unsigned char>(v[i]) | static_cast<std::size_t>(static_cast<unsigned char>(v[i + 1])) << 8);
    if (!yeter(i)) return std::nullopt;
  }
  for (const unsigned char bayrak : {0x08, 0x10}) {  // FNAME, FCOMMENT: ended by a NUL
    if (!(bayraklar & bayrak)) continue;
    const auto nul = v.find('\0', i);
    if (nul == std::string_view::npos) {
      eksik = true;
      return std::nullopt;
    }
    i = nul + 1;
  }
  if (bayraklar & 0x02) {  // FHCRC
    if (!yeter(i + 2)) return std::nullopt;
    i += 2;
  }
  return i - bas;
}

// The most bytes the inflate stream reads ahead of a stream's end.
constexpr std::size_t kEnCokOnOkuma = 8;

// Where a trailer of `boy` bytes that `uyar` accepts begins: at most kEnCokOnOkuma bytes
// before `son`, the latest such place. A wrong place passes a 32-bit check of the data
// (and for gzip its length too) only by chance.
template <class Uyar>
std::optional<std::size_t> trailerBul(std::string_view veri, std::size_t son, std::size_t enAz, std::size_t boy,
                                      Uyar uyar) {
  for (std::size_t geri = 0; geri <= kEnCokOnOkuma && son >= enAz + geri; ++geri) {
    const std::size_t t = son - geri;
    if (t + boy <= veri.size() && uyar(t)) return t;
  }
  return std::nullopt;
}

Acilmis gzipAc(std::string_view veri, std::size_t sinir) {
  Acilmis sonuc;
  std::string& cikti = sonuc.metin;
  // The length the sender wrote for a single member spares the growing copies; it is
  // only a hint, and the limit bounds it.
  if (veri.size() >= 4) cikti.reserve(std::min<std::size_t>(okuLE32(veri, veri.size() - 4), sinir) + 1);
  std::size_t bas = 0;
  do {
    bool eksik = false;
    const auto baslik = gzipBasligi(veri, bas, eksik);
    if (!baslik) return bozuk(bas, eksik);
    const std::size_t uyeBasi = cikti.size();
    std::size_t son = 0;
    if (auto hata = sis(veri, bas + *baslik, cikti, sinir, son)) return std::move(*hata);
    const std::string_view uye = std::string_view(cikti).substr(uyeBasi);
    const std::uint32_t crc = crc32(uye);
    const auto trailer = trailerBul(veri, son, bas + *baslik, 8, [&](std::size_t t) {
      return okuLE32(veri, t) == crc && okuLE32(veri, t + 4) == static_cast<std::uint32_t>(uye.size());
    });
    if (!trailer) return bozuk(son, son + 8 > veri.size());
    bas = *trailer + 8;
  } while (bas < veri.size());
  return sonuc;
}

Acilmis deflateAc(std::string_view veri, std::size_t sinir) {
  Acilmis sonuc;
  const bool zlibBicimi = veri.size() >= 2 && (static_cast<unsigned char>(veri[0]) & 0x0F) == 8 &&
                          (static_cast<unsigned char>(veri[0]) >> 4) <= 7 &&
                          !(static_cast<unsigned char>(veri[1]) & 0x20) &&
                          (static_cast<unsigned>(static_cast<unsigned char>(veri[0])) * 256 +
                           static_cast<unsigned char>(veri[1])) % 31 == 0;
  std::size_t son = 0;
  if (auto hata = sis(veri, zlibBicimi ? 2 : 0, sonuc.metin, sinir, son)) return std::move(*hata);
  if (zlibBicimi) {
    const std::uint32_t adler = adler32(sonuc.metin);
    const auto trailer = trailerBul(veri, son, 2, 4, [&](std::size_t t) { return okuBE32(veri, t) == adler; });
    if (!trailer) return bozuk(son, son + 4 > veri.size());
    son = *trailer + 4;
  }
  // A bare stream ends where its data does, give or take the read-ahead.
  if (zlibBicimi ? son != veri.size() : son + kEnCokOnOkuma < veri.size()) return bozuk(son);
  return sonuc;
}

}  // namespace

std::optional<std::vector<IcerikKodlamasi>> kodlamalariCoz(std::string_view deger, std::string& bilinmeyen) {
  std::vector<IcerikKodlamasi> kodlamalar;
  while (true) {
    const auto virgul = deger.find(',');
    const std::string_view oge = kirp(deger.substr(0, virgul));
    if (asciiHarfsizEsit(oge, "gzip") || asciiHarfsizEsit(oge, "x-gzip")) {
      kodlamalar.push_back(IcerikKodlamasi::Gzip);
    } else if (asciiHarfsizEsit(oge, "deflate")) {
      kodlamalar.push_back(IcerikKodlamasi::Deflate);
    } else if (!oge.empty() && !asciiHarfsizEsit(oge, "identity")) {
      bilinmeyen = std::string(oge);
      return std::nullopt;
    }
    if (virgul == std::string_view::npos) break;
    deger.remove_prefix(virgul + 1);
  }
  return kodlamalar;
}

std::string_view kodlamaAdi(IcerikKodlamasi kodlama) noexcept {
  return kodlama == IcerikKodlamasi::Gzip ? "gzip" : "deflate";
}

Acilmis ac(std::string_view veri, IcerikKodlamasi kodlama, std::size_t sinir) {
  return kodlama == IcerikKodlamasi::Gzip ? gzipAc(veri, sinir) : deflateAc(veri, sinir);
}

}  // namespace varnik::http
