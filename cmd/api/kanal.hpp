#pragma once
// A channel between tasks with room for a fixed number of values (serve's errCh and the
// service's result have room for one). With no room it is a
// rendezvous: a send returns only once a receiver has taken the value over, so the
// sender knows its value arrived before it goes on. `ilkGelen` waits on two channels at
// once and takes from whichever offers a value first.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

namespace varnik {

inline constexpr std::size_t kSinirsizOda = std::numeric_limits<std::size_t>::max();

namespace detay {

// Rung by every channel it watches whenever a value may have become ready, so one task
// can wait on several channels without holding any of their locks.
class Zil {
 public:
  void cal() {
    {
      std::lock_guard k(mu_);
      ++surum_;
    }
    cv_.notify_all();
  }
  std::uint64_t surum() {
    std::lock_guard k(mu_);
    return surum_;
  }
  // Returns once the bell has been rung after `gorulen` was read.
  void bekle(std::uint64_t gorulen) {
    std::unique_lock k(mu_);
    cv_.wait(k, [&] { return surum_ != gorulen; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t surum_ = 0;
};

}  // namespace detay

template <class T>
class Kanal {
 public:
  explicit Kanal(std::size_t oda = 0) : oda_(oda) {}
  Kanal(const Kanal&) = delete;
  Kanal& operator=(const Kanal&) = delete;

  // Waits for room, then hands the value over; with no room it also waits until a
  // receiver has taken it. False when the channel was closed first (the value is dropped).
  bool gonder(T deger) {
    std::unique_lock k(mu_);
    gonderenCv_.wait(k, [&] { return kapali_ || bekleyenler_.size() < yer(); });
    if (kapali_) return false;
    const std::uint64_t bilet = ++konan_;
    bekleyenler_.push_back({bilet, std::move(deger)});
    haberVer();
    if (oda_ != 0) return true;
    gonderenCv_.wait(k, [&] { return alinan_ >= bilet || kapali_; });
    if (alinan_ >= bilet) return true;
    std::erase_if(bekleyenler_, [&](const Bekleyen& b) { return b.bilet == bilet; });
    return false;
  }

  // The next value; empty once the channel is closed and nothing is left in it.
  std::optional<T> al() {
    std::unique_lock k(mu_);
    alanCv_.wait(k, [&] { return kapali_ || !bekleyenler_.empty(); });
    return cek();
  }

  // The same, but also empty when `dur` fires before a value has come.
  std::optional<T> al(std::stop_token dur) {
    std::unique_lock k(mu_);
    if (!alanCv_.wait(k, dur, [&] { return kapali_ || !bekleyenler_.empty(); })) return std::nullopt;
    return cek();
  }

  // No further sends. Values already held with room stay receivable; a rendezvous sender
  // still waiting gets false.
  void kapat() {
    {
      std::lock_guard k(mu_);
      kapali_ = true;
      if (oda_ == 0) bekleyenler_.clear();
      haberVer();
    }
    gonderenCv_.notify_all();
  }

 private:
  template <class A, class B>
  friend std::variant<std::optional<A>, std::optional<B>> ilkGelen(Kanal<A>&, Kanal<B>&);

  struct Bekleyen {
    std::uint64_t bilet;
    T deger;
  };

  enum class Deneme { Alindi, Bos, Kapali };

  std::size_t yer() const { return oda_ == 0 ? 1 : oda_; }

  // Under mu_: wakes the receivers and every task watching from ilkGelen.
  void haberVer() {
    alanCv_.notify_all();
    for (auto* zil : izleyenler_) zil->cal();
  }

  // Under mu_, with a value present or the channel closed.
  std::optional<T> cek() {
    if (bekleyenler_.empty()) return std::nullopt;
    Bekleyen b = std::move(bekleyenler_.front());
    bekleyenler_.pop_front();
    alinan_ = b.bilet;
    gonderenCv_.notify_all();
    return std::optional<T>(std::move(b.deger));
  }

  Deneme dene(std::optional<T>& hedef) {
    std::lock_guard k(mu_);
    if (!bekleyenler_.empty()) {
      hedef = cek();
      return Deneme::Alindi;
    }
    return kapali_ ? Deneme::Kapali : Deneme::Bos;
  }

  void izle(detay::Zil* zil) {
    std::lock_guard k(mu_);
    izleyenler_.push_back(zil);
  }
  void birak(detay::Zil* zil) {
    std::lock_guard k(mu_);
    std::erase(izleyenler_, zil);
  }

  const std::size_t oda_;
  std::mutex mu_;
  std::condition_variable_any alanCv_;
  std::condition_variable gonderenCv_;
  std::deque<Bekleyen> bekleyenler_;
  std::vector<detay::Zil*> izleyenler_;
  std::uint64_t konan_ = 0;
  std::uint64_t alinan_ = 0;
  bool kapali_ = false;
};

// Waits until one of the two channels offers a value or is closed and takes from it;
// `a` wins when both are ready. The index of the result says which channel answered, an
// empty optional that it was closed.
template <class A, class B>
std::variant<std::optional<A>, std::optional<B>> ilkGelen(Kanal<A>& a, Kanal<B>& b) {
  detay::Zil zil;
  struct Izleme {
    Kanal<A>& a;
    Kanal<B>& b;
    detay::Zil* zil;
    Izleme(Kanal<A>& a_, Kanal<B>& b_, detay::Zil* z) : a(a_), b(b_), zil(z) {
      a.izle(zil);
      b.izle(zil);
    }
    ~Izleme() {
      a.birak(zil);
      b.birak(zil);
    }
  } izleme(a, b, &zil);

  using Sonuc = std::variant<std::optional<A>, std::optional<B>>;
  for (;;) {
    // Read the bell before looking, so a value that arrives in between still wakes us.
    const std::uint64_t gorulen = zil.surum();
    std::optional<A> x;
    if (a.dene(x) != Kanal<A>::Deneme::Bos) return Sonuc(std::in_place_index<0>, std::move(x));
    std::optional<B> y;
    if (b.dene(y) != Kanal<B>::Deneme::Bos) return Sonuc(std::in_place_index<1>, std::move(y));
    zil.bekle(gorulen);
  }
}

}  // namespace varnik
