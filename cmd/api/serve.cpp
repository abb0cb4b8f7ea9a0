#include "cmd/api/serve.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cmd/api/surum.hpp"
#include "internal/api/erisim_ayarlari.hpp"
#include "internal/api/handler.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/http/sunucu.hpp"
#include "internal/ortak/log.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/dosya_surumu.hpp"
#include "internal/sdl/text.hpp"

namespace varnik {
namespace {

constexpr auto kKapanisSuresi = std::chrono::seconds(5);
// Requests that may wait for the scale; a request beyond them is answered 503 at once.
constexpr std::size_t kBekleyenIsSiniri = 4096;

std::optional<std::string> ortamDegeri(const char* ad) {
  const char* d = std::getenv(ad);
  if (d == nullptr) return std::nullopt;
  return std::string(d);
}

std::string dinlemeAdresi() {
  const char* a = std::getenv("ADDR");
  return (a != nullptr && *a != '\0') ? a : ":3005";
}

// errCh: room for one result; the listener writes it once, serve reads it once.
class SonucKanali {
 public:
  void koy(Durum d) {
    {
      std::lock_guard k(mu_);
      sonuc_ = std::move(d);
    }
    cv_.notify_all();
  }
  // Waits for the result, or until `dur` fires; nothing when the stop came first.
  std::optional<Durum> bekle(std::stop_token dur) {
    std::unique_lock k(mu_);
    if (!cv_.wait(k, dur, [&] { return sonuc_.has_value(); })) return std::nullopt;
    return std::move(sonuc_);
  }
  Durum al() {
    std::unique_lock k(mu_);
    cv_.wait(k, [&] { return sonuc_.has_value(); });
    return std::move(*sonuc_);
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::optional<Durum> sonuc_;
};

// What the status route shows beside the operations. Called once the library is bound,
// so that its path is known; `b` already holds the moment serve began.
void kopruBilgisiniTamamla(model::KopruBilgisi& b, const std::shared_ptr<sdl::Client>& client) {
  b.surum = programSurumu();
  b.kutuphaneYolu = sdl::kutuphaneYolu();
  b.kutuphaneSurumu = sdl::dosyaSurumu(b.kutuphaneYolu);
  b.kodSayfasi = sdl::kodSayfasiAdi();
  b.ajanDurumu = [client] { return client->ajanDurumu(); };
}

// Closes the client on every way out of serve.
struct IstemciKapatici {
  sdl::Client& client;
  ~IstemciKapatici() { client.Close(); }
};

}  // namespace

Durum serve(std::stop_token dur) {
  model::KopruBilgisi kopru;  // stamped with this moment, the start the status route shows
  const std::string adres = dinlemeAdresi();
  // Read once, before anything is bound or opened: a setting that cannot be used stops
  // the start with its own line.
  auto erisim = api::erisimAyarlariniOku(&ortamDegeri);
  if (!erisim) return hataDon(std::move(erisim.error()));
  if (auto y = sdl::Load(); !y) return y;

  // Left by a killed process or a crash; no operation of ours is running yet.
  if (const std::size_t eski = sdl::eskiGeciciDosyalariSil(); eski != 0) {
    loglaf("geçici klasörden {} eski dosya silindi", eski);
  }

  const std::shared_ptr<sdl::Client> client = sdl::Client::NewClient(sdl::sistemKutuphanesi());
  const IstemciKapatici kapatici{*client};
  if (auto s = client->Start(); !s) {
    loglaf("iletişim servisi başlatılamadı, istekler 503 dönebilir: {}", s.error().metin());
  }

  http::SunucuAyarlari ayarlar;
  ayarlar.adres = adres;
  ayarlar.govdeSiniri = api::kGovdeSiniri;
  // Scale operations run one at a time anyway; one thread runs them in arrival order and
  // the rest wait in the queue rather than each on a thread of its own.
  ayarlar.eszamanliIs = 1;
  ayarlar.bekleyenIsSiniri = kBekleyenIsSiniri;
  kopruBilgisiniTamamla(kopru, client);
  http::HttpSunucu sunucu(ayarlar, api::NewHandler(*client, std::move(kopru), std::move(*erisim)));

  SonucKanali errCh;
  std::jthread dinleyici([&] {
    loglaf("dinleniyor {} (SDLSYNC.dll exe ile aynı klasörde)", adres);
    errCh.koy(sunucu.dinle());
  });

  if (auto sonuc = errCh.bekle(dur)) {
    // Listening failed or serving ended by itself.
    sunucu.kapat(std::chrono::steady_clock::now());
    sunucu.bitir();
    return std::move(*sonuc);
  }

  // A fresh deadline: the stop signal has already fired.
  sunucu.kapat(std::chrono::steady_clock::now() + kKapanisSuresi);
  Durum sonuc = errCh.al();
  // Waits for a scale operation still running; only then are the requests that outlived
  // the deadline cancelled and awaited. A request that slipped in a new operation after
  // the first close is closed again.
  client->Close();
  sunucu.bitir();
  client->Close();
  return sonuc;
}

}  // namespace varnik
