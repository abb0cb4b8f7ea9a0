#pragma once
// Deferred scale work that the operation record follows. The request counts as waiting
// from the moment it passed validation until it has been answered, however and wherever
// the server schedules the work; then its operation is recorded with the status and the
// message it was answered with.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "internal/http/tipler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/yanit.hpp"

namespace varnik::api {

namespace detay {
inline http::HttpYanit yaz(const Sonuclu<model::Sonuc>& sonuc) { return yazSonuc(sonuc); }
inline http::HttpYanit yaz(const Sonuclu<model::Bilgi>& bilgi) { return yazBilgi(bilgi); }
}  // namespace detay

// `islem(istekBaglami)` runs the scale operation and returns its Sonuclu<Sonuc> or
// Sonuclu<Bilgi>; the answer is written from it as every scale route writes it.
template <class Islem>
http::ErtelenmisIs kayitliIs(std::shared_ptr<IslemKaydi> kayit, IslemTuru tur, std::string terazi,
                       std::optional<std::size_t> urunSayisi, Islem islem) {
  auto bekleyen = std::make_shared<IslemKaydi::Bekleyen>(std::move(kayit));
  const auto kabul = std::chrono::steady_clock::now();
  return [bekleyen = std::move(bekleyen), tur, terazi = std::move(terazi), urunSayisi, kabul,
          islem = std::move(islem)](const Baglam& istekBaglami) {
    const auto sonuc = islem(istekBaglami);
    http::HttpYanit yanit = detay::yaz(sonuc);
    bekleyen->bitir(IslemSatiri{
        std::chrono::system_clock::now(), tur, terazi, urunSayisi, yanit.durum,
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kabul),
        yanitMesaji(sonuc)});
    return yanit;
  };
}

}  // namespace varnik::api
