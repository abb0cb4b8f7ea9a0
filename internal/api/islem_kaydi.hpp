#pragma once
// The scale operations since start as the status route shows them: counts by outcome,
// the requests waiting for the scale, and the last operations. Every call answers at
// once: its one lock guards a few values and is never held across a scale operation.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::api {

enum class IslemTuru { UrunGonder, BilgiAl, TumunuSil };
inline constexpr std::array<IslemTuru, 3> kIslemTurleri = {IslemTuru::UrunGonder, IslemTuru::BilgiAl,
                                                           IslemTuru::TumunuSil};

// "urunGonder", "bilgiAl", "tumunuSil".
std::string_view islemAdi(IslemTuru tur);

// What an answered status says of the operation, one count each: 200 succeeded, 502 the
// scale or its data failed, 503 the operation was not carried out. No other status comes
// out of a scale operation.
enum class IslemSonucu { Basarili, Basarisiz, HazirDegil };
inline constexpr std::array<IslemSonucu, 3> kIslemSonuclari = {IslemSonucu::Basarili, IslemSonucu::Basarisiz,
                                                               IslemSonucu::HazirDegil};
std::optional<IslemSonucu> islemSonucu(unsigned durum);

// "basarili", "basarisiz", "hazirDegil": the names of the counts and of each operation's
// outcome on the status route.
std::string_view sonucAdi(IslemSonucu sonuc);

// "ip:port", as the record names a scale.
std::string teraziAdi(std::string_view ip, int port);

// One answered operation. No product data beyond the count.
struct IslemSatiri {
  std::chrono::system_clock::time_point zaman;  // when it was answered
  IslemTuru islem = IslemTuru::BilgiAl;
  std::string terazi;
  std::optional<std::size_t> urunSayisi;  // sends only
  unsigned durum = 0;                     // the status answered: 200, 502 or 503
  std::chrono::milliseconds sure{0};      // from passing validation until answered
  std::string mesaj;                      // the message answered; empty on success
};

class IslemKaydi {
 public:
  static constexpr std::size_t kSonIslemSiniri = 50;
  // The most bytes of an operation's message the record keeps ("…" included).
  static constexpr std::size_t kMesajSiniri = 1024;

  // One request waiting for the scale, queued or running: it counts from its making
  // until it is answered (bitir), or until it is dropped unanswered (its destruction).
  class Bekleyen {
   public:
    explicit Bekleyen(std::shared_ptr<IslemKaydi> kayit);
    ~Bekleyen();
    Bekleyen(const Bekleyen&) = delete;
    Bekleyen& operator=(const Bekleyen&) = delete;

    // Stops waiting and records the operation in one step, so that the counts and the
    // number waiting never disagree. Only the first call counts.
    void bitir(IslemSatiri satir);

   private:
    std::shared_ptr<IslemKaydi> kayit_;  // empty once finished
  };

  // The upper bounds of the duration classes the metrics count operations in, from
  // passing validation until answered; the last class, beyond them all, is implied. They
  // span a fast answer to an operation that ran into its deadline and grace.
  static constexpr std::array<std::int64_t, 11> kSureSinirlariMs = {50,   100,   250,   500,   1000, 2500,
                                                                    5000, 10000, 30000, 60000, 120000};

  // The operations of one kind since start, for the metrics.
  struct TurSayilari {
    std::array<std::uint64_t, kIslemSonuclari.size()> sonuclar{};  // in the order of kIslemSonuclari
    // Operations in each duration class (not cumulative); the last one beyond every bound.
    std::array<std::uint64_t, kSureSinirlariMs.size() + 1> sureSiniflari{};
    std::uint64_t sayi = 0;  // every one answered, also under a status of no outcome
    std::chrono::milliseconds toplamSure{0};
  };
  // In the order of kIslemTurleri; never the last operations, so that a scrape copies
  // nothing that grows.
  std::array<TurSayilari, kIslemTurleri.size()> turSayilari() const;

  struct Goruntu {
    std::uint64_t toplam = 0;
    std::uint64_t basarili = 0;    // 200
    std::uint64_t basarisiz = 0;   // 502
    std::uint64_t hazirDegil = 0;  // 503
    std::size_t bekleyen = 0;
    std::vector<IslemSatiri> sonIslemler;  // at most kSonIslemSiniri, newest first
  };
  Goruntu goruntu() const;

 private:
  mutable std::mutex mu_;
  std::uint64_t toplam_ = 0, basarili_ = 0, basarisiz_ = 0, hazirDegil_ = 0;
  std::size_t bekleyen_ = 0;
  std::array<TurSayilari, kIslemTurleri.size()> turlar_{};
  std::deque<IslemSatiri> son_;  // newest first
};

}  // namespace varnik::api
