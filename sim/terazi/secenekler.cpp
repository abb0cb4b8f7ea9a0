#include "sim/terazi/secenekler.hpp"

#include <charconv>

namespace varnik::sim {
namespace {

// The whole text must be one number that fits T: for uint16_t "80" passes, while "70000", "80a",
// "+80" and an empty text give nullopt.
template <class T>
std::optional<T> sayi(std::string_view s) {
  T deger{};
  const char* son = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), son, deger);
  if (s.empty() || ec != std::errc() || p != son) return std::nullopt;
  return deger;
}

// "4:5" gives {4, 5}; "4:5:6" fails because the number in "5:6" ends before the text does.
std::optional<HataYaniti> hataCoz(std::string_view s) {
  std::size_t iki = s.find(':');
  if (iki == std::string_view::npos) return std::nullopt;
  auto gorev = sayi<std::int32_t>(s.substr(0, iki));
  auto sistem = sayi<std::int32_t>(s.substr(iki + 1));
  if (!gorev || !sistem) return std::nullopt;
  return HataYaniti{*gorev, *sistem};
}

}  // namespace

std::expected<Secenekler, std::string> secenekleriCoz(std::span<const std::string_view> argumanlar) {
  Secenekler s;
  bool portVar = false;
  for (std::size_t i = 0; i < argumanlar.size(); ++i) {
    const std::string_view ad = argumanlar[i];
    auto deger = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argumanlar.size()) return std::nullopt;
      return argumanlar[++i];
    };
    auto eksik = [&] { return std::unexpected(std::string(ad) + " bir değer ister"); };
    auto gecersiz = [&](std::string_view v) {
      return std::unexpected(std::string(ad) + " için geçersiz değer: " + std::string(v));
    };

    if (ad == "--help" || ad == "-h") {
      s.yardim = true;
    } else if (ad == "--sessiz") {
      s.sessiz = true;
    } else if (ad == "--kapat") {
      s.kapat = true;
    } else if (ad == "--port" || ad == "--ebeveyn-port") {
      auto v = deger();
      if (!v) return eksik();
      auto p = sayi<std::uint16_t>(*v);
      if (!p) return gecersiz(*v);
      if (ad == "--port") {
        s.port = *p;
        portVar = true;
      } else {
        if (*p == 0) return gecersiz(*v);
        s.ebeveynPort = *p;
      }
    } else if (ad == "--kayit" || ad == "--bilgi") {
      auto v = deger();
      if (!v) return eksik();
      if (v->empty()) return gecersiz(*v);
      (ad == "--kayit" ? s.kayit : s.bilgi) = std::string(*v);
    } else if (ad == "--gecikme-ms" || ad == "--urun-gecikme-ms") {
      auto v = deger();
      if (!v) return eksik();
      auto ms = sayi<std::uint32_t>(*v);
      if (!ms) return gecersiz(*v);
      (ad == "--gecikme-ms" ? s.gecikme : s.urunGecikme) = std::chrono::milliseconds(*ms);
    } else if (ad == "--hata") {
      auto v = deger();
      if (!v) return eksik();
      auto h = hataCoz(*v);
      if (!h) return gecersiz(*v);
      s.hata = *h;
    } else {
      return std::unexpected("bilinmeyen seçenek: " + std::string(ad));
    }
  }
  if (!s.yardim && !portVar) return std::unexpected(std::string("--port gerekli"));
  return s;
}

}  // namespace varnik::sim
