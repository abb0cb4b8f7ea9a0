/*
 * Answers library calls from two maps, one of open data records and one of packs, under handles
 * drawn from a single counter. SetItem gathers a record's fields, Push turns them into one line of
 * the pack's temporary file, and SaveFile writes a header with the record count and then those
 * lines to the named path. One mutex is held for the whole call, file work included, so concurrent
 * callers wait for each other.
 */
#include "bench/akan_paket_kutuphanesi.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

namespace varnik::bench {
namespace {

// Tab separates fields and CR LF ends a record, so these are escaped inside values, and the
// backslash is doubled to keep the escapes unambiguous: a, tab, b becomes the four characters
// a\tb.
void kacisliEkle(std::string& hedef, const char* deger) {
  for (; *deger != '\0'; ++deger) {
    switch (*deger) {
      case '\\': hedef += "\\\\"; break;
      case '\t': hedef += "\\t"; break;
      case '\n': hedef += "\\n"; break;
      case '\r': hedef += "\\r"; break;
      default: hedef += *deger;
    }
  }
}

}  // namespace

sdl::Cagri AkanPaketKutuphanesi::cagir(sdl::Islev islev, std::initializer_list<sdl::Kelime> argumanlar) {
  using sdl::Islev;
  // Copied so that at() checks the index: too few arguments throw instead of reading past the
  // list.
  const std::vector<sdl::Kelime> a(argumanlar);
  std::lock_guard k(mu_);
  switch (islev) {
    case Islev::CreateData: {
      const sdl::Kelime h = ++sonTutamak_;
      kayitlar_[h];
      return {h, 0};
    }
    case Islev::DestroyData: return {kayitlar_.erase(a.at(0)) ? 1u : 0u, 0};
    case Islev::SetItem: {
      auto it = kayitlar_.find(a.at(0));
      if (it == kayitlar_.end() || a.at(2) == 0) return {0, EINVAL};
      // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF is field -1.
      const auto no = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.at(1)));
      std::string deger;
      kacisliEkle(deger, reinterpret_cast<const char*>(a.at(2)));
      // Setting a field again replaces its value in place, so a number appears once per line, in
      // the order first set.
      auto alan = std::find_if(it->second.begin(), it->second.end(), [&](const auto& p) { return p.first == no; });
      if (alan != it->second.end()) alan->second = std::move(deger);
      else it->second.emplace_back(no, std::move(deger));
      return {1, 0};
    }
    case Islev::CreatePack: {
      // The temporary file disappears when closed, which erasing the pack does.
      Paket p{std::unique_ptr<std::FILE, DosyaKapat>(std::tmpfile()), 0};
      if (!p.satirlar) return {0, static_cast<std::uint32_t>(errno)};
      const sdl::Kelime h = ++sonTutamak_;
      paketler_.emplace(h, std::move(p));
      return {h, 0};
    }
    case Islev::DestroyPack: return {paketler_.erase(a.at(0)) ? 1u : 0u, 0};
    case Islev::Push: {
      auto p = paketler_.find(a.at(0));
      auto kayit = kayitlar_.find(a.at(1));
      if (p == paketler_.end() || kayit == kayitlar_.end()) return {0, EBADF};
      std::string satir;
      for (const auto& [no, deger] : kayit->second) {
        if (!satir.empty()) satir += '\t';
        satir += std::to_string(no);
        satir += '=';
        satir += deger;
      }
      satir += "\r\n";
      if (std::fwrite(satir.data(), 1, satir.size(), p->second.satirlar.get()) != satir.size()) return {0, EIO};
      // Counted only after a complete write, since the header reports this number. The record
      // stays open and can be changed and pushed again.
      ++p->second.kayitSayisi;
      return {1, 0};
    }
    case Islev::SaveFile: {
      auto p = paketler_.find(a.at(0));
      if (p == paketler_.end() || a.at(1) == 0) return {0, EINVAL};
      return kaydet(p->second, reinterpret_cast<const char*>(a.at(1)));
    }
    case Islev::DataErr:
    case Islev::PackErr: return {0, 0};
    default: return {0, EINVAL};
  }
}

sdl::Cagri AkanPaketKutuphanesi::kaydet(Paket& paket, const char* yol) {
  std::unique_ptr<std::FILE, DosyaKapat> hedef(std::fopen(yol, "wb"));
  if (!hedef) return {0, static_cast<std::uint32_t>(errno)};
  const std::string baslik = "SDLSIM-PAKET\t1\t2\t" + std::to_string(paket.kayitSayisi) + "\r\n";
  bool tamam = std::fwrite(baslik.data(), 1, baslik.size(), hedef.get()) == baslik.size();
  std::FILE* kaynak = paket.satirlar.get();
  // A stream open for update must be flushed or repositioned between writing and reading.
  tamam = tamam && std::fflush(kaynak) == 0 && std::fseek(kaynak, 0, SEEK_SET) == 0;
  std::array<char, 1 << 16> tampon;
  std::size_t n;
  while (tamam && (n = std::fread(tampon.data(), 1, tampon.size(), kaynak)) > 0) {
    tamam = std::fwrite(tampon.data(), 1, n, hedef.get()) == n;
  }
  // fread returns zero at the end and on error alike, so ferror tells them apart. Going back to
  // the end lets later pushes append.
  tamam = tamam && !std::ferror(kaynak) && std::fseek(kaynak, 0, SEEK_END) == 0;
  // fclose stands first so that it runs even after a failure; buffered bytes may fail to reach the
  // file only here.
  tamam = std::fclose(hedef.release()) == 0 && tamam;
  return {tamam ? 1u : 0u, tamam ? 0u : static_cast<std::uint32_t>(EIO)};
}

}  // namespace varnik::bench
