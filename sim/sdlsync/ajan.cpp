/*
 * Runs each connected task's exchange on a thread of its own and reports the end through the
 * task's callback. baglan lists the connection and starts isle, which runs the exchange, fills the
 * record, makes the callbacks and marks the entry finished; a later baglan or the shutdown joins
 * the thread. mu_ guards the list and the state flags. Joins happen outside it, because a
 * finishing thread needs that lock. baslat has to precede baglan, and after sonlandir no
 * connection is accepted again.
 */
#include "sim/sdlsync/ajan.hpp"

#include <atomic>

#include "sim/sdlsync/takas.hpp"

namespace varnik::sim {
namespace {

// Connection ids count up for the whole process, so a new agent never repeats an id a
// caller may still remember from an older one.
std::uint32_t yeniBaglantiNo() {
  static std::atomic<std::uint32_t> sayac{0};
  std::uint32_t no;
  // After 4294967295 the counter wraps to 0, which is skipped, so an id is never 0.
  do {
    no = ++sayac;
  } while (no == 0);
  return no;
}

std::uint32_t adresKelimesi([[maybe_unused]] const std::string& s) {
  if constexpr (sizeof(void*) == sizeof(std::uint32_t)) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(s.c_str()));
  } else {
    return 0;  // a 64-bit address does not fit the record's word
  }
}

}  // namespace

// A one-time latch: once ver has run, bekle returns at once, whichever came first. Both sides hold
// it by shared_ptr, since bekle may return while ver is still notifying.
struct Ajan::Sinyal {
  std::mutex mu;
  std::condition_variable cv;
  bool verildi = false;
  void ver() {
    {
      std::lock_guard k(mu);
      verildi = true;
    }
    cv.notify_all();
  }
  void bekle() {
    std::unique_lock k(mu);
    cv.wait(k, [this] { return verildi; });
  }
};

// Each thread holds a shared_ptr to the agent, so the last reference may be dropped by a worker
// and this may run on that worker's thread; katil then detaches it instead of joining.
Ajan::~Ajan() {
  std::list<Baglanti> kalanlar;
  {
    std::lock_guard k(mu_);
    sonlandi_ = true;
    for (Baglanti& b : baglantilar_) b.iptal->iste();
    kalanlar.swap(baglantilar_);
  }
  katil(kalanlar);
}

void Ajan::baslat() {
  std::lock_guard k(mu_);
  calisiyor_ = true;
}

void Ajan::durdur() {
  std::lock_guard k(mu_);
  calisiyor_ = false;
  // Only asks the exchanges to end and does not wait. The entries stay listed, so bekle can still
  // wait for their last callbacks.
  for (Baglanti& b : baglantilar_) b.iptal->iste();
}

bool Ajan::calisiyorMu() const {
  std::lock_guard k(mu_);
  return calisiyor_;
}

bool Ajan::bekle(std::chrono::milliseconds sure) {
  std::unique_lock k(mu_);
  // An empty list satisfies the condition at once, so an idle agent returns true without waiting.
  return bittiCv_.wait_for(k, sure, [this] {
    for (const Baglanti& b : baglantilar_) {
      if (!b.bitti) return false;
    }
    return true;
  });
}

void Ajan::sonlandir() {
  std::list<Baglanti> hepsi;
  {
    std::lock_guard k(mu_);
    sonlandi_ = true;
    calisiyor_ = false;
    for (Baglanti& b : baglantilar_) b.iptal->iste();
    hepsi.swap(baglantilar_);
  }
  katil(hepsi);
  std::lock_guard k(mu_);
  // Set after the joins, so that aborted tasks still make their callbacks. It matters when a
  // callback itself called sonlandir: its detached thread then makes no second one.
  yokEdildi_ = true;
}

void Ajan::katil(std::list<Baglanti>& liste) {
  for (Baglanti& b : liste) {
    if (!b.is.joinable()) continue;
    // A callback that destroys its own agent cannot wait for itself; its thread makes no
    // further callback (yokEdildiMi) and ends on its own.
    if (b.is.get_id() == std::this_thread::get_id()) {
      b.is.detach();
    } else {
      b.is.join();
    }
  }
  liste.clear();
}

bool Ajan::yokEdildiMi() const {
  std::lock_guard k(mu_);
  return yokEdildi_;
}

std::expected<void, SistemHatasi> Ajan::baglan(const Gorev& gorev, std::uint32_t* noYeri, const Ayarlar& ayar) {
  // Clears away threads that finished since the last call. It takes mu_ itself, so it must run
  // before the lock below.
  bitenleriTopla();
  const GeriCagirmaModu mod = ayar.geriCagirma();
  auto erken = mod.tur == GeriCagirmaModu::Erken ? std::make_shared<Sinyal>() : nullptr;
  {
    std::lock_guard k(mu_);
    if (!calisiyor_ || sonlandi_) return std::unexpected(SistemHatasi::HazirDegil);
    const std::uint32_t no = yeniBaglantiNo();
    auto iptal = std::make_shared<Iptal>();
    // Listed before the thread starts, so that bittiIsaretle finds the entry however soon the
    // exchange ends.
    auto it = baglantilar_.insert(baglantilar_.end(), Baglanti{no, iptal, {}, false});
    try {
      // The thread can be running before the id is written to noYeri, but a callback first passes
      // yokEdildiMi, which waits for mu_. The caller's id is therefore in place before any
      // callback comes.
      it->is = std::thread(&Ajan::isle, shared_from_this(), gorev, no, iptal, mod, ayar.zamanAsimi(),
                           ayar.dosyaTutma(), erken);
    } catch (...) {
      // An entry without a thread would never be marked finished, and bekle would time out on it.
      baglantilar_.erase(it);
      throw;
    }
    *noYeri = no;
  }
  // Waits without mu_, which the worker needs to make its callback.
  if (erken) erken->bekle();
  return {};
}

bool Ajan::kes(std::uint32_t no) {
  std::lock_guard k(mu_);
  for (Baglanti& b : baglantilar_) {
    // An entry counts as running until its last callback is made, so this can return true after
    // the exchange itself is over, for instance during a delayed callback.
    if (b.no == no && !b.bitti) {
      b.iptal->iste();
      return true;
    }
  }
  return false;
}

void Ajan::bittiIsaretle(std::uint32_t no) {
  {
    std::lock_guard k(mu_);
    for (Baglanti& b : baglantilar_) {
      if (b.no == no) b.bitti = true;
    }
  }
  bittiCv_.notify_all();
}

void Ajan::bitenleriTopla() {
  std::list<Baglanti> bitenler;
  {
    std::lock_guard k(mu_);
    for (auto it = baglantilar_.begin(); it != baglantilar_.end();) {
      // The successor is taken first because splice moves the node into the other list, where its
      // next pointer no longer leads through this one.
      auto sonraki = std::next(it);
      if (it->bitti) bitenler.splice(bitenler.end(), baglantilar_, it);
      it = sonraki;
    }
  }
  katil(bitenler);
}

// The task is taken by value, so the text addresses put in the record stay valid through the
// callbacks.
void Ajan::isle(Gorev gorev, std::uint32_t no, std::shared_ptr<Iptal> iptal, GeriCagirmaModu mod,
                std::chrono::milliseconds sure, std::chrono::milliseconds dosyaTutma, std::shared_ptr<Sinyal> erken) {
  std::optional<AcikDosya> tutulan;
  if (dosyaTutma.count() > 0) tutulan.emplace(gorev.dosya);
  TakasSonucu s;
  // An exception leaving a thread's function would end the process, so it becomes a failed task
  // that is still reported.
  try {
    s = takasEt(gorev, *iptal, sure);
  } catch (...) {
    s = {kVeriGonderilemedi, sistemKodu(SistemHatasi::BellekYok), 0, 0};
  }
  GorevKaydi kayit{};
  kayit.ControlCode = static_cast<std::uint32_t>(gorev.kod);
  kayit.DataCounted = s.sayilan;
  kayit.DataCur = s.kabulEdilen;
  kayit.TaskError = s.gorevHatasi;
  kayit.SysErrorCode = s.sistemHatasi;
  kayit.Port = gorev.port;
  kayit.ConnID = no;
  kayit.Address = adresKelimesi(gorev.ip);
  kayit.Filename = adresKelimesi(gorev.dosya);
  if (tutulan) {
    // A library that goes on with the task after Disconnect: neither it nor Stop cuts this short.
    std::this_thread::sleep_for(dosyaTutma);
    tutulan.reset();
  }

  auto geriCagir = [&](Kelime durum, const GorevKaydi* k) {
    if (gorev.geriCagirma == nullptr || yokEdildiMi()) return;
    // The state is set anew before each callback: with mode Durum and value 3, the same record
    // shows 3 first and then 6.
    kayit.TaskState = static_cast<std::uint32_t>(durum);
    gorev.geriCagirma(no, durum, reinterpret_cast<Kelime>(k), 0, 0);
  };
  switch (mod.tur) {
    case GeriCagirmaModu::Normal:
    case GeriCagirmaModu::Erken:
      geriCagir(kDurumBitti, &kayit);
      break;
    case GeriCagirmaModu::Gec:
      iptal->bekle(std::chrono::milliseconds(mod.deger));  // Stop or Disconnect cuts it short
      geriCagir(kDurumBitti, &kayit);
      break;
    case GeriCagirmaModu::Iki:
      geriCagir(kDurumBitti, &kayit);
      geriCagir(kDurumBitti, &kayit);
      break;
    case GeriCagirmaModu::Durum:
      geriCagir(mod.deger, &kayit);
      geriCagir(kDurumBitti, &kayit);
      break;
    case GeriCagirmaModu::Bos:
      geriCagir(kDurumBitti, nullptr);
      break;
    case GeriCagirmaModu::Hic:
      break;
  }
  // Released in every mode that created it, after the callbacks, or baglan would wait forever.
  if (erken) erken->ver();
  bittiIsaretle(no);
}

}  // namespace varnik::sim
