#include "cmd/api/serve.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "cmd/api/kanal.hpp"
#include "cmd/api/surum.hpp"
#include "internal/erisim/erisim_ayarlari.hpp"
#include "internal/api/handler.hpp"
#include "internal/api/yanit.hpp"
#include "internal/istek/json_oku.hpp"
#include "internal/http/sunucu.hpp"
#include "internal/ortak/log.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/dll.hpp"
#include "internal/sdl/dosya_surumu.hpp"
#include "internal/sdl/text.hpp"
#include "internal/teslim/teslimci.hpp"
#include "internal/ortak/sistem.hpp"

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

// What the status route shows beside the operations. Called once the library is bound,
// so that its path is known; `b` already holds the moment serve began.
void kopruBilgisiniTamamla(model::KopruBilgisi& b, const std::shared_ptr<sdl::Client>& client) {
  b.surum = programSurumu();
  b.kutuphaneYolu = sdl::kutuphaneYolu();
  b.kutuphaneSurumu = sdl::dosyaSurumu(b.kutuphaneYolu);
  b.kodSayfasi = sdl::kodSayfasiAdi();
  b.ajanDurumu = [client] { return client->ajanDurumu(); };
}

// The deliveries' settings: the store beside the executable unless VARNIK_VERI names
// another folder.
teslim::TeslimciAyarlari teslimAyarlari() {
  std::string uyari;
  const auto exe = calisanDosyaYolu();
  auto ayarlar = teslim::ortamdanAyarlar(exe ? exe->parent_path() : std::filesystem::path("."), uyari);
  if (!uyari.empty()) logla(uyari);
  uyari.clear();
  ayarlar.ayna = teslim::ortamdanAynaAyarlari(uyari);
  if (!uyari.empty()) logla(uyari);
  // The record compares texts as the pack carries them to the scale.
  if (ayarlar.ayna) ayarlar.ayna->paketMetni = &sdl::paketMetni;
  return ayarlar;
}

// Stops the deliveries' worker and closes the road to the scales on every way out of
// serve, before the server goes.
struct TeslimDurdurucu {
  teslim::Teslimci& teslimci;
  ~TeslimDurdurucu() {
    teslimci.durdur();
    teslimci.yoluKapat();
  }
};

// Closes the client once, on every way out of serve.
class IstemciKapatici {
 public:
  explicit IstemciKapatici(sdl::Client& client) : client_(client) {}
  ~IstemciKapatici() { kapat(); }
  void kapat() {
    if (std::exchange(kapandi_, true)) return;
    client_.Close();
  }

 private:
  sdl::Client& client_;
  bool kapandi_ = false;
};

}  // namespace

Durum serve(std::stop_token dur) {
  model::KopruBilgisi kopru;  // stamped with this moment, the start the status route shows
  const std::string adres = dinlemeAdresi();
  // Read once, before anything is bound or opened: a setting that cannot be used stops
  // the start with its own line.
  auto erisim = erisim::erisimAyarlariniOku(&ortamDegeri);
  if (!erisim) return hataDon(std::move(erisim.error()));
  if (auto y = sdl::Load(); !y) return y;

  // Left by a killed process or a crash; no operation of ours is running yet.
  if (const std::size_t eski = sdl::eskiGeciciDosyalariSil(); eski != 0) {
    loglaf("geçici klasörden {} eski dosya silindi", eski);
  }

  const std::shared_ptr<sdl::Client> client = sdl::Client::NewClient(sdl::sistemKutuphanesi());
  IstemciKapatici kapatici(*client);
  if (auto s = client->Start(); !s) {
    loglaf("iletişim servisi başlatılamadı, istekler 503 dönebilir: {}", s.error().metin());
  }

  // Opened now when its file exists, so that jobs left by the last run are delivered; a
  // store that cannot be used is said once here, and each delivery asked for hears why.
  teslim::Teslimci teslimci(teslimAyarlari(), *client);
  if (auto d = teslimci.ac(); !d) {
    loglaf("teslim deposu kullanılamıyor, teslim istekleri 503 alacak: {}", d.error().metin());
  }

  http::SunucuAyarlari ayarlar;
  ayarlar.adres = adres;
  ayarlar.govdeSiniri = istek::kGovdeSiniri;
  ayarlar.sunucuReddi = &api::yazSunucuReddi;
  // Scale operations run one at a time anyway; one thread runs them in arrival order and
  // the rest wait in the queue rather than each on a thread of its own.
  ayarlar.eszamanliIs = 1;
  ayarlar.bekleyenIsSiniri = kBekleyenIsSiniri;
  kopruBilgisiniTamamla(kopru, client);
  // The queue lives in the server, which is made after its router: the metrics see it
  // from then on. Declared first, so it outlives the server and every route in it.
  std::atomic<const http::IsKuyrugu*> kuyruk{nullptr};
  kopru.kuyrukDurumu = [&kuyruk] {
    const http::IsKuyrugu* k = kuyruk.load();
    return k != nullptr ? model::KuyrukDurumu{k->bekleyen(), k->calisan()} : model::KuyrukDurumu{};
  };
  http::HttpSunucu sunucu(ayarlar, api::NewHandler(*client, std::move(kopru), std::move(*erisim), &teslimci,
                                                      teslimci.ayna()));
  kuyruk.store(&sunucu.isKuyrugu());
  const TeslimDurdurucu teslimDurdurucu{teslimci};
  // Stored tries go on the same road as the requests' scale work, behind them.
  teslimci.baslat();

  // errCh: room for one result; the listener writes it once, serve reads it once.
  Kanal<Durum> errCh(1);
  std::jthread dinleyici([&] {
    loglaf("dinleniyor {} (SDLSYNC.dll exe ile aynı klasörde)", adres);
    errCh.gonder(sunucu.dinle());
  });

  if (auto sonuc = errCh.al(dur)) {
    // Listening failed or serving ended by itself.
    sunucu.kapat(std::chrono::steady_clock::now());
    sunucu.bitir();
    return std::move(*sonuc);
  }

  // The stop never waits for undelivered jobs: they stay stored.
  teslimci.durdur();
  // A fresh deadline: the stop signal has already fired.
  sunucu.kapat(std::chrono::steady_clock::now() + kKapanisSuresi);
  // Before the client's close: no queued request begins a scale operation any more, so
  // nothing reaches a scale once the deadline is over, but the one running.
  sunucu.isleriDurdur();
  // Then nothing more reaches a scale: the operation running ends (or its try is
  // cancelled), no other begins, so the client's close makes the last agent.
  teslimci.yoluKapat();
  Durum sonuc = *errCh.al();
  // Waits for the scale operation still running; only then are the requests that
  // outlived the deadline cancelled and awaited, and the queued ones refused.
  kapatici.kapat();
  sunucu.bitir();
  return sonuc;
}

}  // namespace varnik
