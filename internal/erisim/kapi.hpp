#pragma once
// The checks every request passes before any route is looked at and before its body is
// decoded, in this order:
//  1. a browser's prefetch or prerender (Sec-Purpose, Purpose) is refused 403;
//  2. a page of another site is refused 403 (koken.hpp), unless its origin is one of the
//     named ones (izinli_koken.hpp), or it is a browser's navigation to the page "GET /";
//  3. a Host that is not this computer's is refused 403 (sunucu_adi.hpp);
//  4. a preflight from a named origin is answered 204;
//  5. with an access key set, a request without the right one is refused 401, and 429
//     once too many wrong ones came (anahtar_denetimi.hpp); the right key always passes.
//     The page "GET /" itself needs no key.
// Every answer to a request from a named origin, the router's and the deferred work's
// included, carries that origin's CORS headers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/erisim/anahtar_denetimi.hpp"
#include "internal/erisim/erisim_ayarlari.hpp"
#include "internal/erisim/ret.hpp"
#include "internal/erisim/ret_gunlugu.hpp"
#include "internal/http/tipler.hpp"
#include "internal/http/yonlendirici.hpp"
#include "internal/ortak/seyrek_satir.hpp"

namespace varnik::erisim {

class Kapi {
 public:
  using Saat = std::chrono::steady_clock;
  using SaatOku = std::function<Saat::time_point()>;
  using Yazici = RetGunlugu::Yazici;

  // `makineAdlari`: this computer's own names; the settings' names are added to them.
  // `yanit` writes a refusal as the API answers. The clock (lock-outs, log lines) and the
  // log writer are the process's own unless a test hands in others.
  Kapi(ErisimAyarlari ayarlar, std::vector<std::string> makineAdlari, RetYaniti yanit, SaatOku saat = &Saat::now,
       Yazici yazici = {});

  // The request's answer: a refusal from the checks above, or what `rotalar` make of it.
  http::Yonlendirme gecir(http::HttpIstek& istek, const http::Rotalar& rotalar);

 private:
  std::optional<http::HttpYanit> erkenYanit(const http::HttpIstek& istek, const std::string* koken,
                                            const http::Rotalar& rotalar);
  std::optional<http::HttpYanit> anahtarYaniti(const http::HttpIstek& istek);
  void anahtarLogla(const std::string& olay);

  ErisimAyarlari ayarlar_;
  std::vector<std::string> adlar_;
  std::optional<AnahtarDenetimi> anahtar_;
  RetGunlugu baskaSiteGunlugu_;
  RetGunlugu sunucuAdiGunlugu_;
  // Wrong keys and lock-outs: the address and the count, at most a line a minute.
  SeyrekSatir anahtarSeyrek_;
  Yazici yazici_;
  RetYaniti yanit_;
};

// True for a browser's prefetch or prerender: Sec-Purpose with any value, or Purpose
// naming "prefetch" or "prerender".
bool onYuklemeMi(const http::HttpIstek& istek);

}  // namespace varnik::erisim
