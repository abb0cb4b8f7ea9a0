#include "internal/http/oturum.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "internal/http/sorgu.hpp"
#include "internal/http/yanit.hpp"
#include "internal/ortak/alinti.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::http::detay {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Saat = std::chrono::steady_clock;

namespace {

// Bytes asked for per read while waiting for a request or watching the connection.
constexpr std::size_t kOkumaParcasi = 16 * 1024;
// While deferred work runs, at most this much of a pipelined next request is read ahead;
// beyond it the connection is no longer watched until the answer is out.
constexpr std::size_t kOnOkumaSiniri = 64 * 1024;
// Request line, header fields and the blank line after them together: at most this many
// bytes are read, one more is answered 431. The parser's own limit is the same number;
// it looks at the request line and at the fields each against it, so a header a little
// over it in all may pass the parser and is then measured here. Beast's field container
// keeps no value of 64 KiB or more (it throws): with the parser's limit at 64 KiB a field
// too long for the container is the parser's refusal before it reaches the container.
constexpr std::uint32_t kBaslikSiniri = 64 * 1024;
// Before a connection is closed on unread input (a refused body, a broken request), the
// answer is sent, the sending side shut and the input read away for this long, so the
// client sees the answer rather than a reset. The byte bound, the body limit and some,
// lets a client that sends a body just over the limit finish sending it.
constexpr auto kBosaltmaSuresi = std::chrono::seconds(3);
constexpr std::size_t kBosaltmaPayi = 4 * 1024 * 1024;

constexpr std::string_view k100Devam = "HTTP/1.1 100 Continue\r\n\r\n";

// A fault in the request's syntax, as opposed to the client going away or a timeout.
bool ayristirmaHatasi(const beast::error_code& ec) {
  if (ec.category() != beast::error_code(http::error::bad_method).category()) return false;
  return ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The server's own sentence on a request the parser refused.
std::string ayristirmaAyrintisi(const beast::error_code& ec) {
  if (ec == http::error::header_limit) {
    return fmt::format("istek satırı ve başlıklar birlikte {} baytı aşıyor", kBaslikSiniri);
  }
  if (ec == http::error::bad_method) return "istek yöntemi geçersiz";
  if (ec == http::error::bad_target) return "istek hedefi geçersiz";
  if (ec == http::error::bad_version) return "HTTP sürümü geçersiz";
  if (ec == http::error::bad_field) return "başlık alanının adı geçersiz";
  if (ec == http::error::bad_value) return "başlık değerinde izin verilmeyen karakter (denetim karakteri ya da NUL)";
  if (ec == http::error::bad_content_length) return "Content-Length geçersiz ya da çelişkili";
  if (ec == http::error::bad_transfer_encoding) return "Transfer-Encoding geçersiz ya da Content-Length ile birlikte";
  if (ec == http::error::bad_line_ending) return "satır sonu CRLF değil";
  if (ec == http::error::bad_obs_fold) return "başlık satırı eski biçimde bölünmüş";
  return "HTTP isteği ayrıştırılamadı";
}

// The framing rules the parser leaves to the server: a body whose length a
// Transfer-Encoding not ending in chunked leaves unknown, and the one Host an HTTP/1.1
// request must carry. Nothing when the headers are sound.
std::optional<SunucuReddi> cerceveDenetimi(const http::request<http::string_body>& mesaj) {
  std::size_t hostSayisi = 0;
  std::optional<std::string> aktarim;
  for (const auto& f : mesaj) {
    if (f.name() == http::field::host) ++hostSayisi;
    if (f.name() != http::field::transfer_encoding) continue;
    if (aktarim) {
      aktarim->append(", ");
    } else {
      aktarim.emplace();
    }
    aktarim->append(f.value().data(), f.value().size());
  }
  if (aktarim) {
    const std::string_view tum = *aktarim;
    const auto virgul = tum.rfind(',');
    const std::string_view son = kirp(virgul == std::string_view::npos ? tum : tum.substr(virgul + 1));
    if (!asciiHarfsizEsit(son, "chunked")) {
      return SunucuReddi{400, "Transfer-Encoding chunked ile bitmiyor: " + alinti(tum)};
    }
  }
  if (hostSayisi > 1) return SunucuReddi{400, "birden fazla Host başlığı"};
  if (hostSayisi == 0 && mesaj.version() >= 11) return SunucuReddi{400, "HTTP/1.1 isteğinde Host başlığı yok"};
  return std::nullopt;
}

// A field's value, repeated ones joined the way HTTP joins them, so that a second copy
// cannot hide behind the first.
std::optional<std::string> alan(const http::request<http::string_body>& mesaj, std::string_view ad) {
  std::optional<std::string> deger;
  for (auto [i, son] = mesaj.equal_range(beast::string_view(ad.data(), ad.size())); i != son; ++i) {
    if (deger) {
      deger->append(", ");
    } else {
      deger.emplace();
    }
    deger->append(i->value().data(), i->value().size());
  }
  return deger;
}

// The work's run and its refusal alike: what either throws is answered 500 and logged.
template <class F>
HttpYanit korunarakYanitla(const char* ne, const F& yanitla) {
  try {
    return yanitla();
  } catch (const std::exception& e) {
    loglaf("http: istek {} beklenmeyen hata: {}", ne, e.what());
  } catch (...) {
    loglaf("http: istek {} beklenmeyen hata", ne);
  }
  return metinYaniti(500, "500 Internal Server Error");
}

HttpYanit isiCalistir(const ErtelenmisIs& is, const Baglam& baglam) {
  return korunarakYanitla("işlenirken", [&] { return is(baglam); });
}

HttpYanit reddiYanitla(const ErtelenmisIs& is, const Hata& neden) {
  return korunarakYanitla("reddedilirken", [&] { return is.reddet(neden); });
}

HttpYanit sunucuReddiYaniti(const SunucuAyarlari& ayar, const SunucuReddi& ret) {
  if (ayar.sunucuReddi) {
    return korunarakYanitla("reddedilirken", [&] { return ayar.sunucuReddi(ret); });
  }
  return metinYaniti(ret.durum, ret.durum == 431 ? "431 Request Header Fields Too Large" : "400 Bad Request");
}

}  // namespace

class Oturum : public std::enable_shared_from_this<Oturum> {
 public:
  Oturum(SunucuOrtami& ortam, BaglantiSoketi soket)
      : ortam_(ortam), akis_(std::move(soket)), govdeSaati_(akis_.get_executor()), baslangic_(Saat::now()) {
    istemciAdresi_ = istemciAdresi();
  }

  ~Oturum() { ortam_.oturumlar.cikar(this); }

  void basla() {
    net::dispatch(akis_.get_executor(), [self = shared_from_this()] { self->istekBekle(); });
  }

  void bostaysaKapat() {
    net::post(akis_.get_executor(), [self = shared_from_this()] {
      if (self->evre_ == Evre::IlkBayt) self->kapat();
    });
  }

  void iptalEt(std::function<void()> sonra) {
    net::post(akis_.get_executor(), [self = shared_from_this(), sonra = std::move(sonra)] {
      if (self->isIptali_) self->isIptali_->request_stop();
      self->kapat();
      if (sonra) sonra();
    });
  }

 private:
  enum class Evre {
    IlkBayt,        // waiting for the first byte of a request: idle, closed by the stop
    Okuma,          // request line, headers, body
    Calisma,        // deferred work runs; the connection is watched
    Yazma,          // the answer is being written
    GozcuBekleme,   // answer written; waiting for the watching read to give up
    Bosaltma,       // answer written, sending side shut, input read away
    Kapali,
  };

  auto bagla(void (Oturum::*f)(beast::error_code)) {
    return [self = shared_from_this(), f](beast::error_code ec, std::size_t) { ((*self).*f)(ec); };
  }
  auto bagla(void (Oturum::*f)(beast::error_code, std::size_t)) {
    return [self = shared_from_this(), f](beast::error_code ec, std::size_t n) { ((*self).*f)(ec, n); };
  }

  const SunucuAyarlari& ayar() const { return ortam_.ayarlar; }

  // --- reading a request ---

  void istekBekle() {
    if (ortam_.kapaniyor) return kapat();
    if (tampon_.size() > 0) {
      if (!ilkIstek_) baslangic_ = Saat::now();
      return basliklariOku();
    }
    evre_ = Evre::IlkBayt;
    // A new connection has the header limit from its acceptance; a kept-alive one waits
    // the idle limit, and its header limit starts with the first byte.
    akis_.expires_at(ilkIstek_ ? baslangic_ + ayar().basliklarSiniri : Saat::now() + ayar().bostaSiniri);
    akis_.async_read_some(tampon_.prepare(kOkumaParcasi), bagla(&Oturum::ilkBaytGeldi));
  }

  void ilkBaytGeldi(beast::error_code ec, std::size_t n) {
    if (ec || evre_ != Evre::IlkBayt) return kapat();
    tampon_.commit(n);
    if (!ilkIstek_) baslangic_ = Saat::now();
    basliklariOku();
  }

  void basliklariOku() {
    evre_ = Evre::Okuma;
    okumaSonAni_ = baslangic_ + ayar().okumaSiniri;
    ayristirici_.emplace();
    ayristirici_->header_limit(kBaslikSiniri);
    ayristirici_->body_limit(static_cast<std::uint64_t>(ayar().govdeSiniri));
    akis_.expires_at(std::min(baslangic_ + ayar().basliklarSiniri, okumaSonAni_));
    http::async_read_header(akis_, tampon_, *ayristirici_, bagla(&Oturum::basliklarOkundu));
  }

  // `n`: the bytes the parser took, the whole header.
  void basliklarOkundu(beast::error_code ec, std::size_t n) {
    yazmaSonAni_ = Saat::now() + ayar().yazmaSiniri;
    if (!ec && n > kBaslikSiniri) ec = http::error::header_limit;
    if (ec && ec != http::error::body_limit) return okumaBasarisiz(ec);
    const auto& istek = ayristirici_->get();
    if (auto ret = cerceveDenetimi(istek)) {
      surum_ = istek.version();
      basIstegi_ = istek.method() == http::verb::head;
      return sunucuReddet(*ret);
    }
    // A Content-Length beyond the limit is refused before any of the body is read.
    if (ec) return istegiYonlendir(GovdeKesintisi::Neden::Sinir);
    if (!ayristirici_->is_done() && istek.version() >= 11 &&
        beast::iequals(istek[http::field::expect], "100-continue")) {
      akis_.expires_at(okumaSonAni_);
      net::async_write(akis_, net::buffer(k100Devam.data(), k100Devam.size()), bagla(&Oturum::devamGitti));
      return;
    }
    govdeyiOku();
  }

  void devamGitti(beast::error_code ec) {
    if (ec) return kapat();
    govdeyiOku();
  }

  void govdeyiOku() {
    if (ayristirici_->is_done()) return istegiYonlendir(std::nullopt);
    // The read limit ends the body's read without closing the socket (the stream's own
    // timer would close it): a body that stops half way is still answered.
    akis_.expires_never();
    govdeBekleniyor_ = true;
    govdeSaati_.expires_at(okumaSonAni_);
    govdeSaati_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec && self->govdeBekleniyor_) self->akis_.socket().cancel();
    });
    http::async_read(akis_, tampon_, *ayristirici_, bagla(&Oturum::govdeOkundu));
  }

  void govdeOkundu(beast::error_code ec) {
    govdeBekleniyor_ = false;
    govdeSaati_.cancel();
    if (!ec) return istegiYonlendir(std::nullopt);
    // Any fault while the body arrives (the limit, a broken chunk, the input ending before
    // the body did, the read limit passing) reaches the router as an unreadable body; a
    // client that half-closed still reads the answer. A reset leaves nobody to answer.
    if (ec == http::error::body_limit) return istegiYonlendir(GovdeKesintisi::Neden::Sinir);
    if (ec == http::error::partial_message) return istegiYonlendir(GovdeKesintisi::Neden::Baglanti);
    if (ayristirmaHatasi(ec)) return istegiYonlendir(GovdeKesintisi::Neden::Bozuk);
    if (ec == net::error::operation_aborted && evre_ == Evre::Okuma) return istegiYonlendir(GovdeKesintisi::Neden::Sure);
    kapat();
  }

  void okumaBasarisiz(beast::error_code ec) {
    if (!ayristirmaHatasi(ec)) return kapat();
    surum_ = 11;
    basIstegi_ = false;
    sunucuReddet(SunucuReddi{ec == http::error::header_limit ? 431u : 400u, ayristirmaAyrintisi(ec)});
  }

  // What follows a refused request is never read as a request: its body's length is
  // unknown or it was not read at all.
  void sunucuReddet(const SunucuReddi& ret) {
    bosaltarakKapat_ = true;
    ayristirici_.reset();
    yaz(sunucuReddiYaniti(ayar(), ret));
  }

  // --- handing the request to the router ---

  void istegiYonlendir(std::optional<GovdeKesintisi::Neden> kesinti) {
    auto& mesaj = ayristirici_->get();
    const bool govdeSiniriAsildi = kesinti.has_value();
    surum_ = mesaj.version();
    basIstegi_ = mesaj.method() == http::verb::head;
    canliTut_ = mesaj.keep_alive();
    // What follows a refused body is the rest of that body, never a request.
    if (govdeSiniriAsildi) bosaltarakKapat_ = true;
    HttpIstek istek;
    istek.yontem = std::string(mesaj.method_string());
    istek.hedef = std::string(mesaj.target());
    istek.govde = std::move(mesaj.body());
    istek.govdeSiniriAsildi = govdeSiniriAsildi;
    if (kesinti) {
      istek.govdeKesintisi = GovdeKesintisi{
          *kesinti, istek.govde.size(),
          std::chrono::duration_cast<std::chrono::milliseconds>(ayar().okumaSiniri)};
    }
    istek.origin = alan(mesaj, "Origin");
    istek.secFetchSite = alan(mesaj, "Sec-Fetch-Site");
    istek.secFetchMode = alan(mesaj, "Sec-Fetch-Mode");
    istek.secFetchDest = alan(mesaj, "Sec-Fetch-Dest");
    istek.host = alan(mesaj, "Host");
    // An absolute-form target names the host itself, and then it is the one that counts.
    if (const auto yetki = hedefYetkisi(istek.hedef)) istek.host = std::string(*yetki);
    istek.icerikTuru = alan(mesaj, "Content-Type");
    istek.icerikKodlamasi = alan(mesaj, "Content-Encoding");
    istek.istemciAdresi = istemciAdresi_;
    istek.secPurpose = alan(mesaj, "Sec-Purpose");
    istek.purpose = alan(mesaj, "Purpose");
    istek.authorization = alan(mesaj, "Authorization");
    istek.onUcusYontemi = alan(mesaj, "Access-Control-Request-Method");
    istek.onUcusBasliklari = alan(mesaj, "Access-Control-Request-Headers");
    istek.onUcusOzelAg = alan(mesaj, "Access-Control-Request-Private-Network");
    istek.prefer = alan(mesaj, "Prefer");
    istek.idempotencyKey = alan(mesaj, "Idempotency-Key");
    ayristirici_.reset();

    std::optional<Yonlendirme> yon;
    try {
      yon = ortam_.yonlendirici(istek);
    } catch (const std::exception& e) {
      loglaf("http: yönlendirici beklenmeyen hata verdi: {}", e.what());
    } catch (...) {
      loglaf("http: yönlendirici beklenmeyen hata verdi");
    }
    if (!yon) return yaz(metinYaniti(500, "500 Internal Server Error"));
    if (auto* yanit = std::get_if<HttpYanit>(&*yon)) return yaz(std::move(*yanit));
    if (auto* sonraki = std::get_if<SonrakiYanit>(&*yon)) return sonrakiYanitiBaslat(std::move(*sonraki));
    auto& is = std::get<ErtelenmisIs>(*yon);
    if (!is) return yaz(metinYaniti(500, "500 Internal Server Error"));
    isiBaslat(std::move(is));
  }

  std::string istemciAdresi() {
    beast::error_code ec;
    const auto uc = akis_.socket().remote_endpoint(ec);
    if (ec) return {};
    const auto adres = uc.address();
    // A v4 peer of a dual-stack listener shows as itself.
    if (adres.is_v6() && adres.to_v6().is_v4_mapped())
      return net::ip::make_address_v4(net::ip::v4_mapped, adres.to_v6()).to_string();
    return adres.to_string();
  }

  // --- deferred work ---

  void isiBaslat(ErtelenmisIs is) {
    evre_ = Evre::Calisma;
    isIptali_.emplace();
    Baglam baglam(isIptali_->get_token(), Saat::time_point::max());
    auto paylasilan = std::make_shared<const ErtelenmisIs>(std::move(is));
    auto calis = [self = shared_from_this(), paylasilan, baglam] {
      self->yanitiGonder(isiCalistir(*paylasilan, baglam));
    };
    // Dropped from the queue: answered from the thread that fired the stop.
    auto reddet = [self = shared_from_this(), paylasilan](const Hata& neden) {
      self->yanitiGonder(reddiYanitla(*paylasilan, neden));
    };
    if (auto d = ortam_.kuyruk.ekle(*isIptali_, std::move(calis), std::move(reddet)); !d) {
      reddiLogla(d.error());
      isIptali_.reset();
      bosaltarakKapat_ = true;
      return yaz(reddiYanitla(*paylasilan, d.error()));
    }
    gozcuyuKur();
  }

  // --- an answer given later by another thread ---

  // The answer's one way back: called once, or dropped uncalled, when the refusal answers.
  class Tamamlayici {
   public:
    Tamamlayici(std::shared_ptr<Oturum> oturum, std::shared_ptr<const SonrakiYanit> is)
        : oturum_(std::move(oturum)), is_(std::move(is)) {
      oturum_->ortam_.acikYanitlar.basladi();
    }
    ~Tamamlayici() {
      if (!verildi_.exchange(true)) {
        oturum_->yanitiGonder(korunarakYanitla("reddedilirken",
                                               [&] { return is_->reddet(Hata("yanıt verilmeden bırakıldı")); }));
      }
      oturum_->ortam_.acikYanitlar.bitti();
    }
    Tamamlayici(const Tamamlayici&) = delete;
    Tamamlayici& operator=(const Tamamlayici&) = delete;

    void yanitla(HttpYanit yanit) {
      if (verildi_.exchange(true)) return;
      oturum_->yanitiGonder(std::move(yanit));
    }

   private:
    std::shared_ptr<Oturum> oturum_;
    std::shared_ptr<const SonrakiYanit> is_;
    std::atomic<bool> verildi_{false};
  };

  void sonrakiYanitiBaslat(SonrakiYanit is) {
    if (!is) return yaz(metinYaniti(500, "500 Internal Server Error"));
    evre_ = Evre::Calisma;
    auto paylasilan = std::make_shared<const SonrakiYanit>(std::move(is));
    auto tamamlayici = std::make_shared<Tamamlayici>(shared_from_this(), paylasilan);
    SonrakiYanit::Yanitla yanitla = [tamamlayici](HttpYanit y) { tamamlayici->yanitla(std::move(y)); };
    tamamlayici.reset();
    try {
      paylasilan->baslat(std::move(yanitla));
    } catch (const std::exception& e) {
      loglaf("http: istek başlatılırken beklenmeyen hata: {}", e.what());
      return isBitti(metinYaniti(500, "500 Internal Server Error"));
    } catch (...) {
      loglaf("http: istek başlatılırken beklenmeyen hata");
      return isBitti(metinYaniti(500, "500 Internal Server Error"));
    }
    if (evre_ == Evre::Calisma) gozcuyuKur();
  }

  // One line for the first refusal, then at most one a minute with the count.
  void reddiLogla(const Hata& neden) {
    const auto sayi = ortam_.reddedilenIsler.say();
    if (!sayi) return;
    if (*sayi == 0) return loglaf("http: istek çalıştırılamadı: {}", neden.metin());
    loglaf("http: istek çalıştırılamadı: son satırdan bu yana {} istek, sonuncusu: {}", *sayi, neden.metin());
  }

  // From any thread: the work's answer goes to the connection's own thread.
  void yanitiGonder(HttpYanit yanit) {
    net::post(akis_.get_executor(), [self = shared_from_this(), yanit = std::move(yanit)]() mutable {
      self->isBitti(std::move(yanit));
    });
  }

  // Keeps one read pending while the work runs: the end of the input or an error on it
  // means the client has gone, which cancels the work. What arrives meanwhile stays in
  // the buffer, where the next request is parsed from. No read limit applies here: work
  // may rightly run for minutes.
  void gozcuyuKur() {
    if (gozcuOkuyor_ || istemciGitti_) return;
    if (bosaltarakKapat_) {
      tampon_.clear();
    } else if (tampon_.size() >= kOnOkumaSiniri) {
      return;
    }
    akis_.expires_never();
    gozcuOkuyor_ = true;
    akis_.async_read_some(tampon_.prepare(kOkumaParcasi), bagla(&Oturum::gozcuDondu));
  }

  void gozcuDondu(beast::error_code ec, std::size_t n) {
    gozcuOkuyor_ = false;
    tampon_.commit(n);
    const bool bilerekDurduruldu = ec == net::error::operation_aborted && evre_ == Evre::GozcuBekleme;
    if (ec && !bilerekDurduruldu) {
      istemciGitti_ = true;
      if (isIptali_) isIptali_->request_stop();
    }
    switch (evre_) {
      case Evre::Calisma:
        if (!ec) gozcuyuKur();
        return;
      case Evre::GozcuBekleme:
        return yanittanSonra();
      default:
        return;  // the write in progress, or the close, decides what comes next
    }
  }

  void isBitti(HttpYanit yanit) {
    if (evre_ != Evre::Calisma) return;
    isIptali_.reset();
    yaz(std::move(yanit));
  }

  // --- answering ---

  void yaz(HttpYanit yanit) {
    // The write limit counts from the end of the headers. Once it has passed the answer
    // is not sent at all; the stream's own timer would let a write that fits in the
    // socket's buffer through.
    if (Saat::now() >= yazmaSonAni_) return kapat();
    evre_ = Evre::Yazma;
    canliTut_ = canliTut_ && !bosaltarakKapat_ && !istemciGitti_ && !ortam_.kapaniyor;
    auto giden = yanitiHazirla(std::move(yanit), basIstegi_, std::chrono::system_clock::now());
    auto& y = yanit_.emplace();
    y.version(surum_ == 10 ? 10 : 11);
    y.result(giden.durum);
    for (const auto& b : giden.basliklar) y.insert(b.ad, b.deger);
    y.body() = std::move(giden.govde);
    // A 204 has no body and, as HTTP requires, no Content-Length either.
    if (giden.durum != 204) y.content_length(giden.uzunluk);
    y.keep_alive(canliTut_);
    akis_.expires_at(yazmaSonAni_);
    http::async_write(akis_, y, bagla(&Oturum::yazildi));
  }

  void yazildi(beast::error_code ec) {
    yanit_.reset();
    if (ec) return kapat();
    // The watching read ends before anything else reads: two reads at once would share
    // the stream's one read timer, and the later one would run without its limit.
    if (gozcuOkuyor_) {
      evre_ = Evre::GozcuBekleme;
      beast::error_code yoksay;
      akis_.socket().cancel(yoksay);
      return;
    }
    yanittanSonra();
  }

  void yanittanSonra() {
    // The watching read saw the input end or fail, perhaps only while the answer was
    // being written, after keep-alive was decided: the client has gone, as when that
    // happens while the work runs. Nothing more is read, neither a request read ahead
    // nor input to drain. A read now could also wait long for the end already seen: an
    // epoll reactor tries a read that last met the end of the input again only on a new
    // event from the socket, and after the end none need come.
    if (istemciGitti_) return kapat();
    if (!canliTut_) return (bosaltarakKapat_ || tampon_.size() > 0) ? kapatBosaltarak() : kapat();
    sonrakiIstek();
  }

  void sonrakiIstek() {
    ilkIstek_ = false;
    basIstegi_ = false;
    istekBekle();
  }

  // --- closing ---

  void kapatBosaltarak() {
    evre_ = Evre::Bosaltma;
    beast::error_code ec;
    akis_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return kapat();
    tampon_.clear();
    bosaltilan_ = 0;
    akis_.expires_after(kBosaltmaSuresi);
    bosalt();
  }

  void bosalt() {
    akis_.async_read_some(tampon_.prepare(kOkumaParcasi), bagla(&Oturum::bosaltildi));
  }

  void bosaltildi(beast::error_code ec, std::size_t n) {
    bosaltilan_ += n;
    if (ec || evre_ != Evre::Bosaltma || bosaltilan_ >= ayar().govdeSiniri + kBosaltmaPayi) return kapat();
    bosalt();
  }

  void kapat() {
    if (evre_ == Evre::Kapali) return;
    evre_ = Evre::Kapali;
    if (isIptali_) isIptali_->request_stop();
    govdeSaati_.cancel();
    akis_.close();
  }

  SunucuOrtami& ortam_;
  std::string istemciAdresi_;
  beast::basic_stream<tcp, net::io_context::executor_type> akis_;
  // The read limit while a body arrives (see govdeyiOku).
  net::basic_waitable_timer<std::chrono::steady_clock, net::wait_traits<std::chrono::steady_clock>,
                            net::io_context::executor_type>
      govdeSaati_;
  bool govdeBekleniyor_ = false;
  beast::flat_buffer tampon_;
  std::optional<http::request_parser<http::string_body>> ayristirici_;
  std::optional<http::response<http::string_body>> yanit_;

  Evre evre_ = Evre::IlkBayt;
  bool ilkIstek_ = true;
  // Acceptance of the connection, later the first byte of each kept-alive request.
  Saat::time_point baslangic_;
  Saat::time_point okumaSonAni_;
  Saat::time_point yazmaSonAni_;

  // The request being served.
  unsigned surum_ = 11;
  bool basIstegi_ = false;
  bool canliTut_ = false;
  bool bosaltarakKapat_ = false;  // unread input follows: answer, then close draining
  std::optional<std::stop_source> isIptali_;
  bool gozcuOkuyor_ = false;
  bool istemciGitti_ = false;
  std::size_t bosaltilan_ = 0;
};

void oturumBaslat(SunucuOrtami& ortam, BaglantiSoketi soket) {
  beast::error_code yoksay;
  // Answers are small and written whole; waiting to coalesce them only adds latency.
  soket.set_option(tcp::no_delay(true), yoksay);
  auto oturum = std::make_shared<Oturum>(ortam, std::move(soket));
  ortam.oturumlar.ekle(oturum);
  oturum->basla();
}

void bostaysaKapat(const std::shared_ptr<Oturum>& oturum) { oturum->bostaysaKapat(); }

void iptalEt(const std::shared_ptr<Oturum>& oturum, std::function<void()> sonra) {
  oturum->iptalEt(std::move(sonra));
}

}  // namespace varnik::http::detay
