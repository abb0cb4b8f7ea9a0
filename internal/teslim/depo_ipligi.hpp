#pragma once
// The one thread that runs a store's statements, in the order its work was handed in.
// Handing work in never waits for the disk: the HTTP I/O threads give it work and go on;
// the worker's threads give it work and wait for the result (calistir). Once started (by
// its first work) it calls its idle work at least every `bostaAraligi`, for what must
// happen without a request (opening a store again that could not be opened).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace varnik::teslim {

class DepoIpligi {
 public:
  using Is = std::function<void()>;

  DepoIpligi(std::chrono::milliseconds bostaAraligi, Is bosta);
  // durdur().
  ~DepoIpligi();
  DepoIpligi(const DepoIpligi&) = delete;
  DepoIpligi& operator=(const DepoIpligi&) = delete;

  // Queued behind the work handed in before; false once the thread has been stopped (the
  // work is then not run, and dropped here).
  bool ekle(Is is);
  // The work that was handed in runs, then the thread ends. Idempotent.
  void durdur();

  // Runs `f` on the thread and waits for its result; on the thread itself it runs at once.
  // `durdu` answers when the thread has been stopped.
  template <class F, class D>
  std::invoke_result_t<F> calistir(F f, D durdu) {
    using R = std::invoke_result_t<F>;
    if (std::this_thread::get_id() == kimlik()) return f();
    std::packaged_task<R()> gorev(std::move(f));
    auto sonuc = gorev.get_future();
    auto paylasilan = std::make_shared<std::packaged_task<R()>>(std::move(gorev));
    if (!ekle([paylasilan] { (*paylasilan)(); })) return durdu();
    return sonuc.get();
  }

 private:
  void calis();
  std::thread::id kimlik() {
    std::lock_guard k(mu_);
    return iplik_.get_id();
  }
  static void guvenle(const Is& is) noexcept;

  const std::chrono::milliseconds bostaAraligi_;
  const Is bosta_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Is> isler_;
  bool duruyor_ = false;
  std::thread iplik_;
};

}  // namespace varnik::teslim
