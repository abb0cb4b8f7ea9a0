#pragma once
// The deferred work of a scale route, built one way for every such route: the scale
// operation under the route's deadline, the answer written from its result, the
// operation record that follows the request from validation until it has been answered,
// the refusal for work that never runs, and the guard for memory running out anywhere in
// it.
//
// An allocation that fails while a request is served says that the process is short of
// memory at this moment, not that the request is wrong: it is answered as a service not
// ready, with one log line, and the server goes on serving. What a route was building
// (the body's products) is freed as the exception leaves it, before the answer is made;
// the products of a send that fails in its deferred work go with the work, once answered.

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/api/handler.hpp"
#include "internal/api/islem_kaydi.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/yanit.hpp"
#include "internal/http/tipler.hpp"

namespace varnik::api {

// The one log line of memory running out in `rota`; it never throws.
void bellekYetersizLogla(std::string_view rota) noexcept;

// `islev()`, or `yedek()` with the log line when memory runs out in it.
template <class Islev, class Yedek>
auto bellekKorumali(std::string_view rota, const Islev& islev, const Yedek& yedek) -> decltype(islev()) {
  try {
    return islev();
  } catch (const std::bad_alloc&) {
    bellekYetersizLogla(rota);
    return yedek();
  }
}

namespace detay {
inline http::HttpYanit yaz(const Sonuclu<model::Sonuc>& sonuc) { return yazSonuc(sonuc); }
inline http::HttpYanit yaz(const Sonuclu<model::Bilgi>& bilgi) { return yazBilgi(bilgi); }
}  // namespace detay

// The work of route `rota` for a request that has just passed validation. `islem(baglam)`
// runs the scale operation and returns its Sonuclu<Sonuc> or Sonuclu<Bilgi>; its context
// ends islemSure from now (so time spent queued behind other requests counts against
// it) or when the client goes away. Memory running out inside the operation is an error
// value, answered and recorded like any other operation not carried out; running out
// while the answer or the record is made still gets the same 503. Work that the server
// never runs (it could not be queued, or its client went away while it waited) is
// answered 503 "servis hazır değil: …" with the reason and recorded as such.
template <class Islem>
http::ErtelenmisIs teraziIsi(std::string_view rota, std::shared_ptr<IslemKaydi> kayit, IslemTuru tur,
                             std::string terazi, std::optional<std::size_t> urunSayisi, Islem islem) {
  const auto sonAn = Baglam::Saat::now() + islemSure;
  auto bekleyen = std::make_shared<IslemKaydi::Bekleyen>(std::move(kayit));
  const auto kabul = std::chrono::steady_clock::now();
  auto kaydet = [bekleyen = std::move(bekleyen), tur, terazi = std::move(terazi), urunSayisi,
                 kabul](const http::HttpYanit& yanit, std::string mesaj) {
    bekleyen->bitir(IslemSatiri{
        std::chrono::system_clock::now(), tur, terazi, urunSayisi, yanit.durum,
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kabul),
        std::move(mesaj)});
  };
  return http::ErtelenmisIs(
      [rota, kaydet, sonAn, islem = std::move(islem)](const Baglam& istekBaglami) {
        return bellekKorumali(rota, [&] {
          const auto sonuc = bellekKorumali(
              rota, [&] { return islem(Baglam::sonAnli(istekBaglami, sonAn)); },
              [] { return hataDon(kBellekYetersiz); });
          http::HttpYanit yanit = detay::yaz(sonuc);
          kaydet(yanit, yanitMesaji(sonuc));
          return yanit;
        }, yazBellekYetersiz);
      },
      [rota, kaydet](const Hata& neden) {
        return bellekKorumali(rota, [&] {
          http::HttpYanit yanit = yazServisHazirDegil(neden);
          kaydet(yanit, yanitMesaji(Sonuclu<model::Sonuc>(hataDon(neden))));
          return yanit;
        }, yazBellekYetersiz);
      });
}

}  // namespace varnik::api
