#include "cmd/api/servis.hpp"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

#include "internal/ortak/log.hpp"

namespace varnik {
namespace {

constexpr ServisDurumu kBasliyor{ServisHali::Basliyor, 0, 0, 0};
constexpr ServisDurumu kCalisiyor{ServisHali::Calisiyor, kKabulDurdur | kKabulKapanis, 0, 0};
constexpr ServisDurumu kDuruyor{ServisHali::Duruyor, 0, 0, 0};

// An exception escaping the server on the worker task would end the process without a
// final report; it becomes the server's error instead.
Durum korunarakCalistir(const SunucuIslevi& calistir, std::stop_token dur) {
  try {
    return calistir(std::move(dur));
  } catch (const std::exception& e) {
    return hataDon(e.what());
  } catch (...) {
    return hataDon("bilinmeyen hata");
  }
}

// Serves control requests until the server has returned; its result.
Durum denetle(Kanal<KontrolIstegi>& requests, Kanal<ServisDurumu>& changes, Kanal<Durum>& done,
              std::stop_source& dur) {
  for (;;) {
    auto olay = ilkGelen(requests, done);
    if (olay.index() == 1) return *std::move(std::get<1>(olay));

    auto& istek = std::get<0>(olay);
    if (!istek) break;  // the platform went away: nobody can ask for a stop any more
    switch (istek->komut) {
      case kKomutDurdur:
      case kKomutKapanis:
        changes.gonder(kDuruyor);
        dur.request_stop();
        return *done.al();
      case kKomutSorgula:
        changes.gonder(istek->simdikiDurum);
        break;
      default:
        break;  // only stop and shutdown are accepted; anything else is not ours to act on
    }
  }
  return *done.al();
}

}  // namespace

ServisSonucu varnikService::Execute(std::span<const std::string>, Kanal<KontrolIstegi>& requests,
                                    Kanal<ServisDurumu>& changes) {
  changes.gonder(kBasliyor);

  // `done` has room for the one result, so the worker never waits on Execute.
  Kanal<Durum> done(1);
  std::optional<Durum> sonuc;
  try {
    // The jthread fires its stop signal and joins on every way out of this block.
    std::jthread isci([&](std::stop_token dur) { done.gonder(korunarakCalistir(calistir_, dur)); });
    // Running is reported at once, before the library is bound or the port is opened.
    changes.gonder(kCalisiyor);
    std::stop_source dur = isci.get_stop_source();
    sonuc = denetle(requests, changes, done, dur);
  } catch (const std::system_error& e) {
    sonuc = hataDon(Hata::sar("çalışma görevi başlatılamadı", Hata(e.what())));
  }

  if (*sonuc) return {false, 0};
  loglaf("servis durdu: {}", sonuc->error().metin());
  return {false, 1};
}

}  // namespace varnik
