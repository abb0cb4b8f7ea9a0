#include "internal/http/sunucu.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "internal/http/dinleme_adresi.hpp"
#include "internal/http/oturum.hpp"
#include "internal/http/ortam.hpp"
#include "internal/http/soket.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"

namespace varnik::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;
using Saat = std::chrono::steady_clock;

namespace {

// Resolves a host name; an IPv4 address is preferred when the name has both kinds.
Sonuclu<tcp::endpoint> makineCoz(net::io_context& ioc, const detay::DinlemeAdresi& a) {
  error_code ec;
  const auto ip = net::ip::make_address(a.makine, ec);
  if (!ec) return tcp::endpoint(ip, a.port);
  tcp::resolver cozucu(ioc);
  const auto sonuclar = cozucu.resolve(a.makine, std::to_string(a.port), tcp::resolver::numeric_service, ec);
  if (ec || sonuclar.empty()) {
    return hataDon(sistemHatasi(fmt::format("\"{}\" çözülemedi", a.makine), ec ? ec : net::error::host_not_found));
  }
  for (const auto& s : sonuclar) {
    if (s.endpoint().address().is_v4()) return s.endpoint();
  }
  return sonuclar.begin()->endpoint();
}

Durum dinlemeyeAc(tcp::acceptor& d, const tcp::endpoint& uc, bool ciftYigin) {
  error_code ec;
  d.open(uc.protocol(), ec);
  if (ec) return hataDon(sistemHatasi("soket açılamadı", ec));
  if (ciftYigin) {
    d.set_option(net::ip::v6_only(false), ec);
    if (ec) return hataDon(sistemHatasi("IPv4 bağlantıları da kabul edilemiyor", ec));
  }
  detay::dinlemeSecenekleri(d);
  d.bind(uc, ec);
  if (ec) return hataDon(sistemHatasi("adrese bağlanılamadı", ec));
  d.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return hataDon(sistemHatasi("dinlemeye geçilemedi", ec));
  return {};
}

bool baskaAileyleDenenebilir(const Hata& h) {
  const auto kod = h.neden() ? h.neden()->sistemKodu() : std::nullopt;
  if (!kod) return true;
  const auto k = static_cast<int>(*kod);
  return k != net::error::address_in_use && k != net::error::access_denied;
}

}  // namespace

struct HttpSunucu::Ic {
  Ic(SunucuAyarlari a, Yonlendirici y) : ortam(std::move(a), std::move(y)) {
    const unsigned sayi = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned i = 0; i < sayi; ++i) iocs.push_back(std::make_unique<net::io_context>(1));
  }

  // Opens the listening socket on the acceptor's strand. An empty host listens on every
  // interface: IPv6 any accepting IPv4 as well where the system allows it, else IPv4 any.
  Sonuclu<tcp::acceptor> dinleyiciAc() {
    const auto& adres = ortam.ayarlar.adres;
    const auto baslik = fmt::format("\"{}\" adresi dinlenemedi", adres);
    auto parcalar = detay::dinlemeAdresiAyir(adres);
    if (!parcalar) return hataDon(Hata::sar(baslik, parcalar.error()));
    tcp::acceptor d(net::make_strand(*iocs.front()));
    if (parcalar->makine.empty()) {
      auto v6 = dinlemeyeAc(d, tcp::endpoint(tcp::v6(), parcalar->port), true);
      if (v6) return d;
      if (!baskaAileyleDenenebilir(v6.error())) return hataDon(Hata::sar(baslik, v6.error()));
      error_code yoksay;
      d.close(yoksay);
      if (auto v4 = dinlemeyeAc(d, tcp::endpoint(tcp::v4(), parcalar->port), false); !v4) {
        return hataDon(Hata::sar(baslik, v4.error()));
      }
      return d;
    }
    auto uc = makineCoz(*iocs.front(), *parcalar);
    if (!uc) return hataDon(Hata::sar(baslik, uc.error()));
    // "[::]" takes IPv4 as well, whatever the system's default for IPv6 sockets.
    const bool ciftYigin = uc->address().is_v6() && uc->address().is_unspecified();
    if (auto d2 = dinlemeyeAc(d, *uc, ciftYigin); !d2) return hataDon(Hata::sar(baslik, d2.error()));
    return d;
  }

  void kabulEt() {
    // Connections are dealt to the I/O contexts in turn; each context has one thread,
    // which is all the serialising a connection's handlers need.
    net::io_context& hedef = *iocs[siradaki++ % iocs.size()];
    dinleyici->async_accept(hedef, [this](error_code ec, detay::BaglantiSoketi soket) {
      if (!dinleyici->is_open() || ortam.kapaniyor) return;
      if (!ec && ortam.ayarlar.kabulHatasi) {
        if (const int kod = ortam.ayarlar.kabulHatasi(); kod != 0) {
          ec = error_code(kod, boost::system::system_category());
          error_code yoksay;
          soket.close(yoksay);
        }
      }
      if (ec && !detay::geciciKabulHatasi(ec)) return dinlemeyiBitir(ec);
      if (ec) {
        // Running out of descriptors and the like passes; retry with a growing pause.
        kabulBeklemesi = std::clamp(kabulBeklemesi * 2, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
        loglaf("http: bağlantı kabul edilemedi: {}; {} ms sonra yeniden denenecek", sistemHatasi({}, ec).metin(),
               kabulBeklemesi.count());
        kabulZamanlayici->expires_after(kabulBeklemesi);
        kabulZamanlayici->async_wait([this](error_code e) {
          if (!e && dinleyici->is_open()) kabulEt();
        });
        return;
      }
      kabulBeklemesi = std::chrono::milliseconds(0);
      // Whatever befalls one connection, accepting goes on.
      try {
        detay::oturumBaslat(ortam, std::move(soket));
      } catch (const std::exception& e) {
        loglaf("http: bağlantı başlatılamadı: {}", e.what());
      }
      kabulEt();
    });
  }

  // On the acceptor's strand: the listening socket is unusable, so dinle() returns the
  // failure and serving ends as after a failed bind.
  void dinlemeyiBitir(const error_code& ec) {
    error_code yoksay;
    dinleyici->close(yoksay);
    kabulZamanlayici->cancel();
    std::lock_guard k(mu);
    dinlemeHatasi = sistemHatasi(fmt::format("\"{}\" adresinde bağlantı kabul edilemedi", ortam.ayarlar.adres), ec);
    gec(Hal::Kapandi);
  }

  void ioIpligi(net::io_context& ioc) {
    for (;;) {
      try {
        ioc.run();
        return;
      } catch (const std::exception& e) {
        loglaf("http: beklenmeyen hata: {}", e.what());
      } catch (...) {
        loglaf("http: beklenmeyen hata");
      }
    }
  }

  // Runs `is` on the strand of the acceptor and waits for it.
  template <class F>
  void dinleyicideCalistir(F is) {
    std::mutex m;
    std::condition_variable cv;
    bool bitti = false;
    net::post(dinleyici->get_executor(), [&] {
      is();
      std::lock_guard k(m);
      bitti = true;
      cv.notify_all();
    });
    std::unique_lock k(m);
    cv.wait(k, [&] { return bitti; });
  }

  void durdurVeKatil() {
    calismaBekcileri.clear();
    for (auto& ioc : iocs) ioc->stop();
    for (auto& t : ioIplikleri) t.join();
    ioIplikleri.clear();
  }

  // Declared first, destroyed last: connections that the I/O contexts still hold leave
  // the list of open ones while the contexts are destroyed.
  detay::SunucuOrtami ortam;
  // One I/O context per I/O thread; the acceptor lives on the first. A context run by
  // one thread needs no strand and its scheduler's lock is never contended.
  std::vector<std::unique_ptr<net::io_context>> iocs;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> calismaBekcileri;
  std::size_t siradaki = 0;  // the next connection's context; used on the acceptor's thread only
  std::optional<tcp::acceptor> dinleyici;
  std::optional<net::steady_timer> kabulZamanlayici;
  std::chrono::milliseconds kabulBeklemesi{0};
  std::vector<std::thread> ioIplikleri;

  // The server's life, in the order it is lived. A stop may come in any earlier state.
  enum class Hal {
    Yeni,       // dinle() not called yet
    Aciliyor,   // dinle() opens the acceptor
    Dinliyor,   // bound; the I/O threads run
    Acilamadi,  // dinle() failed: nothing runs
    Kapaniyor,  // kapat() has begun: the acceptor is being closed
    Kapandi,    // the acceptor is closed: dinle() returns
    Bitti,      // bitir() has begun: connections cancelled, threads joined
  };

  // The one place the state changes, under mu. It only moves forward, so a late call (a
  // kapat() after bitir()) never takes the server back. Returns the state it left.
  Hal gec(Hal yeni) {
    const Hal eski = hal;
    if (yeni > hal) {
      hal = yeni;
      cv.notify_all();
    }
    return eski;
  }

  // Bound and serving, binding failed, or the stop came first: port is final.
  bool hazir() const { return hal != Hal::Yeni && hal != Hal::Aciliyor; }

  mutable std::mutex mu;
  mutable std::condition_variable cv;
  Hal hal = Hal::Yeni;
  std::optional<Hata> dinlemeHatasi;  // a lasting accept failure that closed the acceptor
  std::uint16_t port = 0;

  // kapat() and bitir() one at a time.
  std::mutex yonetimMu;
};

HttpSunucu::HttpSunucu(SunucuAyarlari ayarlar, Yonlendirici yonlendirici)
    : ic_(std::make_unique<Ic>(std::move(ayarlar), std::move(yonlendirici))) {}

HttpSunucu::~HttpSunucu() { bitir(); }

Durum HttpSunucu::dinle() {
  using Hal = Ic::Hal;
  {
    std::lock_guard k(ic_->mu);
    if (ic_->hal >= Hal::Kapaniyor) return {};
    if (ic_->hal != Hal::Yeni) return hataDon("sunucu zaten dinliyor");
    ic_->gec(Hal::Aciliyor);
  }
  auto dinleyici = ic_->dinleyiciAc();
  std::unique_lock k(ic_->mu);
  if (!dinleyici) {
    ic_->gec(Hal::Acilamadi);
    return hataDon(dinleyici.error());
  }
  if (ic_->hal >= Hal::Kapaniyor) return {};
  error_code ec;
  const auto port = dinleyici->local_endpoint(ec).port();
  ic_->dinleyici.emplace(std::move(*dinleyici));
  ic_->kabulZamanlayici.emplace(ic_->dinleyici->get_executor());
  for (auto& ioc : ic_->iocs) ic_->calismaBekcileri.emplace_back(ioc->get_executor());
  ic_->kabulEt();
  try {
    for (auto& ioc : ic_->iocs) {
      ic_->ioIplikleri.emplace_back([ic = ic_.get(), c = ioc.get()] { ic->ioIpligi(*c); });
    }
  } catch (const std::exception& e) {
    ic_->durdurVeKatil();
    ic_->gec(Hal::Acilamadi);
    return hataDon(fmt::format("\"{}\" adresi dinlenemedi: iş parçacığı başlatılamadı: {}",
                               ic_->ortam.ayarlar.adres, e.what()));
  }
  ic_->port = port;
  ic_->gec(Hal::Dinliyor);
  ic_->cv.wait(k, [this] { return ic_->hal >= Hal::Kapandi; });
  if (ic_->dinlemeHatasi) return hataDon(*ic_->dinlemeHatasi);
  return {};
}

std::uint16_t HttpSunucu::port() const {
  std::lock_guard k(ic_->mu);
  return ic_->port;
}

std::size_t HttpSunucu::acikBaglantiSayisi() const { return ic_->ortam.oturumlar.sayi(); }

std::uint16_t HttpSunucu::hazirBekle() const {
  std::unique_lock k(ic_->mu);
  ic_->cv.wait(k, [this] { return ic_->hazir(); });
  return ic_->port;
}

void HttpSunucu::kapat(std::chrono::steady_clock::time_point sonAn) {
  std::lock_guard yonetim(ic_->yonetimMu);
  bool dinliyordu;
  {
    std::lock_guard k(ic_->mu);
    dinliyordu = ic_->gec(Ic::Hal::Kapaniyor) == Ic::Hal::Dinliyor;
  }
  ic_->ortam.kapaniyor = true;
  if (dinliyordu) {
    // Closed on its own strand, and waited for, so no connection is accepted once the
    // stop has begun.
    ic_->dinleyicideCalistir([this] {
      error_code yoksay;
      ic_->dinleyici->close(yoksay);
      ic_->kabulZamanlayici->cancel();
    });
  }
  {
    std::lock_guard k(ic_->mu);
    ic_->gec(Ic::Hal::Kapandi);
  }
  for (const auto& w : ic_->ortam.oturumlar.hepsi()) {
    if (auto o = w.lock()) detay::bostaysaKapat(o);
  }
  ic_->ortam.oturumlar.bosalanaKadarBekle(sonAn);
}

void HttpSunucu::isleriDurdur() { ic_->ortam.kuyruk.durdur(); }

IsKuyrugu& HttpSunucu::isKuyrugu() { return ic_->ortam.kuyruk; }

void HttpSunucu::bitir() {
  {
    std::lock_guard k(ic_->mu);
    if (ic_->hal == Ic::Hal::Bitti) return;
  }
  if (!ic_->ortam.kapaniyor) kapat(Saat::now());
  std::lock_guard yonetim(ic_->yonetimMu);
  bool dinliyordu;
  {
    std::lock_guard k(ic_->mu);
    if (ic_->gec(Ic::Hal::Bitti) == Ic::Hal::Bitti) return;
    // The I/O threads are there only when dinle() started them all.
    dinliyordu = !ic_->ioIplikleri.empty();
  }
  if (dinliyordu) {
    // Every connection is closed before the work threads are waited for, so no answer
    // goes out once bitir() has begun.
    const auto oturumlar = ic_->ortam.oturumlar.hepsi();
    std::mutex m;
    std::condition_variable cv;
    std::size_t kalan = 0;
    for (const auto& w : oturumlar) {
      auto o = w.lock();
      if (!o) continue;
      {
        std::lock_guard k(m);
        ++kalan;
      }
      detay::iptalEt(o, [&] {
        std::lock_guard k(m);
        if (--kalan == 0) cv.notify_all();
      });
    }
    std::unique_lock k(m);
    cv.wait(k, [&] { return kalan == 0; });
  }
  ic_->ortam.kuyruk.hepsiniBitir();
  ic_->durdurVeKatil();
}

}  // namespace varnik::http
