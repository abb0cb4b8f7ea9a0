#pragma once
// The scale client: the one object through which the system talks to scales. It owns the
// library's communication agent and the tables that route task completions, arriving on
// the library's threads, to the requests waiting for them.
//
// Where each part lives: client.cpp the agent (NewClient, Start, ensure, Close) and the
// routing tables (teslimEt); bekle.cpp one task and its wait; geri_cagirma.cpp the
// callback (onTask), the active client and sonucOku; islemler.cpp the three operations;
// paket.cpp pack building.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/model/istemci.hpp"
#include "internal/model/kopru_bilgisi.hpp"
#include "internal/sdl/kalan_dosyalar.hpp"
#include "internal/sdl/kutuphane.hpp"
#include "internal/sdl/terk_edilen.hpp"

namespace varnik::sdl {

// The outcome of one library task.
struct taskSonuc {
  bool basarili = false;
  std::string hata;
};

// Reads the task record the callback points at: TaskError and SysErrorCode only.
taskSonuc sonucOku(Kelime p);

class Client;
// Makes c the client that every completion the library reports is delivered to.
void etkinClientYap(const std::shared_ptr<Client>& c);

class Client final : public model::Istemci, public std::enable_shared_from_this<Client> {
 public:
  // Makes a client over the library and makes it the active client: from now on every
  // completion the library reports is delivered to it.
  // `lutuf` is how long a request that stopped waiting still listens for its completion
  // before it marks the connection abandoned.
  // `kaldir` removes a temporary file (a test may make it fail).
  static std::shared_ptr<Client> NewClient(Kutuphane& kutuphane,
                                           std::chrono::milliseconds lutuf = kLutufSuresi,
                                           KalanDosyalar::Kaldirici kaldir = dosyaKaldir);
  static constexpr std::chrono::milliseconds kLutufSuresi{5000};

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() override;

  // Makes sure the agent exists and runs.
  Durum Start();
  // Stops and destroys the agent, after any running scale operation. Harmless to repeat;
  // a later operation makes a new agent.
  void Close();

  // The agent's state as the last ensure or Close left it; never waits for either.
  model::AjanDurumu ajanDurumu() const noexcept { return ajanDurumu_.load(std::memory_order_relaxed); }

  Sonuclu<model::Bilgi> BilgiAl(const Baglam& ctx, const std::string& ip, int port) override;
  Sonuclu<model::Sonuc> TumunuSil(const Baglam& ctx, const std::string& ip, int port) override;
  Sonuclu<model::Sonuc> UrunGonder(const Baglam& ctx, const std::string& ip, int port,
                                   const model::UrunListesi& urunler) override;

  // Routes one completion (the callback's work once it has read the record).
  void teslimEt(std::uint32_t connID, taskSonuc sonuc);

  // Snapshot of the routing tables, for tests and diagnostics.
  struct Tablolar {
    std::size_t waiters = 0, early = 0, abandoned = 0;
    std::size_t saklananMetinler = 0;  // abandoned tasks whose strings are still kept
    std::size_t kalanDosyalar = 0;     // temporary files not removed yet
    bool abandonedIcerir(std::uint32_t id) const { return abandonedIdler.contains(id); }
    std::unordered_set<std::uint32_t> abandonedIdler;
  };
  Tablolar tablolar() const;

 private:
  // The mailbox of one waiting bekle: room for exactly one outcome, so the callback's put
  // never blocks.
  struct SonucKutusu {
    std::mutex mu;
    std::condition_variable_any cv;
    std::optional<taskSonuc> sonuc;
    void koy(taskSonuc s);
  };

  Client(Kutuphane& kutuphane, std::chrono::milliseconds lutuf, KalanDosyalar::Kaldirici kaldir)
      : lib_(kutuphane), lutuf_(lutuf), kalanDosyalar(std::move(kaldir)) {}

  Durum ensure();
  // Runs one library task and waits for its completion under ctx.
  Sonuclu<taskSonuc> bekle(const Baglam& ctx, Kelime kod, const std::string& dosya,
                           const std::string& ip, int port);

  // Pack building.
  // `veriReddi` is set when the library refused the products themselves (a record, an
  // item or the pack could not be made or filled), not when it or a file failed.
  Sonuclu<std::string> paketOlustur(const model::UrunListesi& urunler, bool& veriReddi);
  Durum paketeEkle(Kelime pack, const model::UrunGorunumu& u);
  Durum setItem(Kelime maker, std::int32_t indeks, std::string_view deger);
  std::string dataHatasi(Kelime maker);
  std::string packHatasi(Kelime pack);

  Kutuphane& lib_;
  const std::chrono::milliseconds lutuf_;
  // Held for a whole scale operation and by Close: one at a time.
  std::mutex opMu;
  // Guards agent and the three tables; never held while waiting.
  mutable std::mutex mu;
  Kelime agent = 0;
  std::unordered_map<std::uint32_t, std::shared_ptr<SonucKutusu>> waiters;
  std::unordered_map<std::uint32_t, taskSonuc> early;
  std::unordered_set<std::uint32_t> abandoned;
  // Written under mu beside agent, read without it.
  std::atomic<model::AjanDurumu> ajanDurumu_{model::AjanDurumu::Yok};
  // The ANSI strings of abandoned tasks, until their late completion (under mu).
  TerkEdilenMetinler terkEdilenMetinler;
  // Temporary files that could not be removed yet (a guard of its own).
  KalanDosyalar kalanDosyalar;
};

}  // namespace varnik::sdl
