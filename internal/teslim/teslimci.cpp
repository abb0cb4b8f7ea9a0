#include "internal/teslim/teslimci.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/teslim/saat_ayari.hpp"

namespace varnik::teslim {
namespace {

constexpr int kVarsayilanOmurSaat = 72;
constexpr int kEnCokOmurSaat = 720;
// The clean-up of old summaries needs no exact moment; the worker looks at least this
// often.
constexpr auto kEnUzunUyku = std::chrono::seconds(60);
constexpr auto kTemizlikAraligi = std::chrono::hours(1);
constexpr const char* kSuresiDoldu = "teslim süresi doldu";
// Within this long of a good answer from a scale its probe could only say what that
// answer said, and is left out; a scale that went silent since costs its try's deadline,
// as one that goes silent between the probe and the try does.
constexpr auto kYoklamasizSure = std::chrono::seconds(1);
// A scale that keeps the turn has at most this many jobs tried one after another before
// the worker looks round again (lifetimes, a store taken up again, the clean-up).
constexpr int kEnUzunZincir = 64;
// Bodies up to this size are kept at hand from their accept, up to a total.
constexpr std::int64_t kTutulanGovde = 256 << 10;
constexpr std::int64_t kTutulanGovdeToplami = 4 << 20;
constexpr auto kDiskeYazmaAraligi = std::chrono::milliseconds(200);

template <class Sure>
Sure aralikta(Sure s, Sure en) {
  return std::clamp(s, Sure::zero(), en);
}

std::string oncekiGonderilemedi(std::int64_t no, std::string_view neden) {
  return fmt::format("bu terazinin önceki teslimi gönderilemedi (iş {}): {}", isNoMetni(no), neden);
}

}  // namespace

TeslimciAyarlari ortamdanAyarlar(const std::filesystem::path& varsayilanKlasor, std::string& uyari) {
  TeslimciAyarlari a;
  const std::filesystem::path klasor = ortamYolu("VARNIK_VERI").value_or(varsayilanKlasor);
  a.depo.yol = klasor / kDepoDosyasi;
  if (auto omur = saatAyari("VARNIK_TESLIM_OMRU_SAAT", kVarsayilanOmurSaat, kEnCokOmurSaat, uyari)) {
    a.depo.omur = *omur;
  }
  return a;
}

// A synchronous request's place: counted as a caller waiting for as long as it lives.
class Teslimci::Sira final : public model::TeraziSirasi {
 public:
  Sira(Teslimci& t, const std::string& ip, int port, bool degistirir, std::int64_t sonNo)
      : t_(t), ip_(ip), port_(port), terazi_(teraziAnahtari(ip, port)), degistirir_(degistirir), sonNo_(sonNo) {
    t_.hat_.cagiranGeldi();
  }
  ~Sira() override { t_.hat_.cagiranGitti(); }

  Durum calistir(const Baglam& ctx, const std::function<bool(const Baglam&)>& islem) override {
    auto once = oncekileriTeslimEt(ctx);
    if (!once) return hataDon(std::move(once.error()));
    // A caller that left while the jobs ahead of it ran: its own operation never begins.
    if (*once && ctx.bitti()) return hataDon(*ctx.hata());
    bool iyi = false;
    {
      auto tur = t_.hat_.cagiranIcinAl(ctx);
      if (!tur) return hataDon(tur.error());
      // The deliveries to this scale committed so far reach the disk before anything of
      // this caller does: a power cut never sends an older job again over it.
      if (degistirir_ && t_.teslimDiskteOlmayabilir(terazi_)) {
        if (auto d = t_.depo_.diskeYaz(); d) {
          t_.teslimlerDiskte(terazi_);
        } else {
          loglaf("teslim: {}", d.error().metin());
        }
      }
      iyi = islem(ctx);
    }
    if (iyi) t_.oneAl(ip_, port_);
    return {};
  }

 private:
  // The scale's jobs up to sonNo_, each as an item of its own, until none is left: whether
  // any was tried, or an error when one of them stays in the way.
  Sonuclu<bool> oncekileriTeslimEt(const Baglam& ctx) {
    bool denendi = false;
    std::optional<std::int64_t> beklenen;  // a job that was being tried when we came to it
    while (sonNo_ != 0) {
      std::int64_t no = 0;
      std::string ip;
      int port = 0;
      {
        std::unique_lock k(t_.mu_);
        const auto onde = [&]() -> PlanIsi* {
          PlanIsi* p = t_.plan_.bastaki(terazi_);
          return p != nullptr && p->no <= sonNo_ ? p : nullptr;
        };
        PlanIsi* p = onde();
        if (p != nullptr && p->calisiyor) {
          beklenen = p->no;
          ctx.bekle(t_.cv_, k, [&] {
            p = onde();
            return p == nullptr || !p->calisiyor;
          });
          if (p != nullptr && p->calisiyor) return hataDon(*ctx.hata());
        }
        if (p == nullptr) return denendi;
        // Tried while we waited, and still there: it did not get through just now.
        if (beklenen == p->no) return hataDon(oncekiGonderilemedi(p->no, p->neden));
        p->calisiyor = true;
        denendi = true;
        no = p->no;
        ip = p->ip;
        port = p->port;
      }
      if (auto y = t_.yokla(ip, port); !y) {
        const DenemeOzeti o = t_.yoklanamadi(no, std::move(y.error()));
        if (o.engel) return hataDon(oncekiGonderilemedi(no, o.neden));
        continue;
      }
      auto tur = t_.hat_.cagiranIcinAl(ctx);
      if (!tur) {
        t_.birak(no);
        return hataDon(tur.error());
      }
      const DenemeOzeti o = t_.calistirIs(no, t_.yolIptal_.get_token(), std::move(*tur), false);
      if (o.engel) return hataDon(oncekiGonderilemedi(no, o.neden));
      beklenen.reset();
    }
    return denendi;
  }

  Teslimci& t_;
  const std::string ip_;
  const int port_;
  const std::string terazi_;
  const bool degistirir_;     // a send or a delete, not an information query
  const std::int64_t sonNo_;  // 0: nothing goes ahead
};

namespace {
DepoAyarlari depoAyarlari(const TeslimciAyarlari& a) {
  DepoAyarlari d = a.depo;
  d.ayna = a.ayna.has_value();
  return d;
}
}  // namespace

Teslimci::Teslimci(TeslimciAyarlari ayarlar, model::Istemci& istemci)
    : ayarlar_(std::move(ayarlar)), istemci_(istemci), depo_(depoAyarlari(ayarlar_)) {
  if (ayarlar_.ayna) ayna_.emplace(*ayarlar_.ayna, depo_);
}

Teslimci::~Teslimci() {
  durdur();
  yoluKapat();
  // The store's thread answers through this object (the accepts and cancels given later
  // put their job into the plan): it ends while all is here.
  depo_.kapat();
}

Durum Teslimci::ac() {
  if (auto d = depo_.baslangictaAc(ayarlar_.saat.duvar()); !d) return d;
  return bekleyenleriAl();
}

Durum Teslimci::bekleyenleriAl() {
  // Read first: a store opened while the jobs are read is read again at the next look.
  const std::uint64_t acilis = depo_.acilisSayaci();
  if (acilis == 0) return {};
  auto isler = depo_.bekleyenIsler();
  if (!isler) return hataDon(isler.error());
  const auto tSimdi = ayarlar_.saat.tekduze();
  const auto dSimdi = ayarlar_.saat.duvar();
  const auto omur = std::chrono::duration_cast<Tekduze::duration>(ayarlar_.depo.omur);
  const auto enUzun = std::chrono::duration_cast<Tekduze::duration>(ayarlar_.enUzunBekleme);
  std::lock_guard k(mu_);
  for (BekleyenIs& b : *isler) {
    // Already in view: accepted in this run, or running.
    if (plan_.bul(b.no) != nullptr) continue;
    PlanIsi p;
    p.no = b.no;
    p.islem = b.islem;
    p.ip = std::move(b.ip);
    p.port = b.port;
    p.govdeBoyu = b.govdeBoyu;
    p.denemeSayisi = b.denemeSayisi;
    // What the stored times leave, never less than nothing nor more than a whole
    // lifetime or the longest back-off.
    p.omurSonu = tSimdi + aralikta(std::chrono::duration_cast<Tekduze::duration>(b.omurSonu - dSimdi), omur);
    p.sonraki = tSimdi + aralikta(std::chrono::duration_cast<Tekduze::duration>(
                                      b.sonrakiDeneme.value_or(dSimdi) - dSimdi), enUzun);
    p.denenmeli = true;
    if (b.sonuc) p.neden = b.sonuc->hataMesaji;
    p.sonuc = std::move(b.sonuc);
    sonKabul_ = std::max<std::int64_t>(sonKabul_, p.no);
    plan_.ekle(std::move(p));
  }
  yuklenenAcilis_ = acilis;
  return {};
}

void Teslimci::baslat() {
  std::lock_guard k(mu_);
  if (durdu_ || isci_.joinable()) return;
  isci_ = std::jthread([this](std::stop_token dur) { calis(std::move(dur)); });
}

void Teslimci::durdur() {
  {
    std::lock_guard k(mu_);
    durdu_ = true;
  }
  cv_.notify_all();
  isciIptal_.request_stop();
  if (isci_.joinable()) {
    isci_.request_stop();
    isci_.join();
  }
}

void Teslimci::yoluKapat() {
  yolIptal_.request_stop();
  isciIptal_.request_stop();
  hat_.kapat();
}

void Teslimci::uyandir() {
  {
    std::lock_guard k(mu_);
    // The flag outlives the notification: a wake-up that comes while the worker is reading the
    // store or waiting for a try is found at its next sleep, which then ends at once.
    uyan_ = true;
  }
  cv_.notify_all();
}

std::chrono::milliseconds Teslimci::bekleme(std::int64_t denemeSayisi) const {
  // 5 s after the first try, doubling, never more than the longest back-off.
  auto b = ayarlar_.ilkBekleme;
  for (std::int64_t i = 1; i < denemeSayisi && b < ayarlar_.enUzunBekleme; ++i) b *= 2;
  return std::min(b, ayarlar_.enUzunBekleme);
}

void Teslimci::calis(std::stop_token dur) {
  std::optional<Tekduze::time_point> sonTemizlik;
  while (!dur.stop_requested()) {
    const auto simdi = ayarlar_.saat.tekduze();
    if (!sonTemizlik || simdi - *sonTemizlik >= kTemizlikAraligi) {
      if (auto d = depo_.eskileriSil(ayarlar_.saat.duvar()); !d) loglaf("teslim: {}", d.error().metin());
      sonTemizlik = simdi;
    }
    // A store taken up since the last look (it was held, read-only or full at start)
    // brings the jobs it kept.
    if (depo_.acilisSayaci() != yuklenenAcilis_) {
      if (auto d = bekleyenleriAl(); !d) loglaf("teslim: {}", d.error().metin());
    }
    omurleriBitir();

    std::optional<std::int64_t> secilen;
    std::string ip;
    int port = 0;
    auto uyku = simdi + kEnUzunUyku;
    {
      std::lock_guard k(mu_);
      if (durdu_) return;
      if (const PlanIsi* p = plan_.siradaki(simdi); p != nullptr) {
        secilen = p->no;
        ip = p->ip;
        port = p->port;
        plan_.sirasiGeldi(teraziAnahtari(ip, port));
      } else if (const auto t = plan_.enYakin()) {
        uyku = std::min(uyku, *t);
      }
    }
    if (secilen) {
      // The probe first, off the library's line and holding nothing.
      auto y = yokla(ip, port);
      if (!y) {
        if (al(*secilen)) (void)yoklanamadi(*secilen, std::move(y.error()));
        continue;
      }
      auto tur = hat_.denemeIcinAl(dur);
      if (!tur) continue;
      // A caller may have tried it meanwhile, or it may have ended.
      if (al(*secilen)) (void)calistirIs(*secilen, isciIptal_.get_token(), std::move(*tur), true);
      continue;
    }
    // Nothing is due: the last outcomes reach the disk while the worker rests.
    depo_.diskeYazSonra();
    std::unique_lock k(mu_);
    cv_.wait_for(k, dur, uyku - simdi, [&] { return uyan_ || durdu_; });
    uyan_ = false;
  }
}

bool Teslimci::al(std::int64_t no) {
  std::lock_guard k(mu_);
  PlanIsi* p = plan_.bul(no);
  if (p == nullptr || p->calisiyor || p->sonraki > ayarlar_.saat.tekduze()) return false;
  const PlanIsi* bas = plan_.bastaki(teraziAnahtari(p->ip, p->port));
  if (bas != p) return false;
  p->calisiyor = true;
  return true;
}

void Teslimci::birak(std::int64_t no) {
  {
    std::lock_guard k(mu_);
    if (PlanIsi* p = plan_.bul(no); p != nullptr) p->calisiyor = false;
    uyan_ = true;
  }
  cv_.notify_all();
}

Teslimci::DenemeOzeti Teslimci::yoklanamadi(std::int64_t no, Hata neden) {
  // Counted as a try that failed, without a word to the library.
  auto is = depo_.baslat(no, ayarlar_.saat.duvar());
  if (!is) return sonucuIsle(no, denenmedi(is.error()), is.error());
  if (!*is) return sonucuIsle(no, DenemeSonucu{}, std::nullopt, true);
  return sonucuIsle(no, denenmedi(std::move(neden)), std::nullopt);
}

Teslimci::DenemeOzeti Teslimci::calistirIs(std::int64_t no, std::stop_token iptal,
                                           [[maybe_unused]] KutuphaneHatti::Sira tur, bool isci) {
  auto is = depo_.baslat(no, ayarlar_.saat.duvar());
  if (!is) return sonucuIsle(no, denenmedi(is.error()), is.error());
  if (!*is) return sonucuIsle(no, DenemeSonucu{}, std::nullopt, true);
  BaslayanIs baslayan = std::move(**is);
  // The end of the job before this one, being written behind this try.
  std::optional<ArkadanYazilan> onceki;
  // The turn is held until the outcome is committed (which does not wait for the disk):
  // the next caller of the library finds it in the log and has it flushed before its own
  // operation.
  for (int kalan = kEnUzunZincir;; --kalan) {
    // A caller has its own flush before its operation.
    if (isci) diskeYazdir();
    const DenemeSonucu d = dene(baslayan, iptal);
    if (onceki) {
      if (auto y = oncekiYazildi(std::move(*onceki), no); !y) return DenemeOzeti{no, true, y.error().metin()};
      onceki.reset();
    }
    std::optional<BaslayanIs> sonraki;
    if (isci && kalan > 1 && d.tur == DenemeTuru::Teslim) sonraki = ardindakiniAyir(no);
    if (!sonraki) return sonucuIsle(no, d, std::nullopt);
    iyiCevap(teraziAnahtari(baslayan.ip, baslayan.port));
    teslimYaziliyor(teraziAnahtari(baslayan.ip, baslayan.port));
    const model::TeslimSonucu kayit = sonucKaydi(d.sonuc);
    onceki = ArkadanYazilan{no, baslayan.denemeSayisi, kayit,
                            depo_.tamamlaArkadan(no, ayarlar_.saat.duvar(), kayit, sonraki->no)};
    no = sonraki->no;
    baslayan = std::move(*sonraki);
  }
}

Durum Teslimci::oncekiYazildi(ArkadanYazilan onceki, std::int64_t simdiki) {
  Durum yazildi = onceki.yazildi.get();
  if (yazildi) {
    plandanCikar(onceki.no);
    return {};
  }
  // That job waits in its place as after any end the store could not write, and this
  // try counts for nothing: that job goes again first, and this one after it, so the
  // scale still ends with the newest data.
  loglaf("teslim: iş {}: {}", isNoMetni(onceki.no), yazildi.error().metin());
  yerindeBeklesin(onceki.no, true, onceki.denemeSayisi, onceki.kayit, yazildi.error().metin());
  {
    std::lock_guard k(mu_);
    if (PlanIsi* p = plan_.bul(simdiki); p != nullptr) p->yazilmadanDeneniyor = false;
  }
  birak(simdiki);
  return yazildi;
}

void Teslimci::diskeYazdir() {
  // While tries follow each other, what they committed reaches the disk at this pace,
  // during a try; and at once whenever the worker rests or a caller comes.
  const auto simdi = ayarlar_.saat.tekduze();
  if (sonDiskeYazma_ && simdi - *sonDiskeYazma_ < kDiskeYazmaAraligi) return;
  sonDiskeYazma_ = simdi;
  depo_.diskeYazSonra();
}

DenemeSonucu Teslimci::dene(BaslayanIs& is, std::stop_token iptal) {
  const auto boy = static_cast<std::int64_t>(is.govde.size());
  const Baglam ctx(std::move(iptal), Baglam::Saat::now() + denemeSuresi(boy));
  try {
    return isiDene(istemci_, is, ctx, ayna_ ? &*ayna_ : nullptr);
  } catch (const std::exception& e) {
    // Whatever the client throws ends here, as a try that may pass another time.
    return denenmedi(Hata(fmt::format("deneme beklenmeyen hata verdi: {}", e.what())));
  }
}

std::optional<BaslayanIs> Teslimci::ardindakiniAyir(std::int64_t no) {
  // A caller that waits goes first, as before any try; with the record on, each end is
  // written with what it changes in the record before the next try.
  if (ayna_ || hat_.cagiranBekliyor()) return std::nullopt;
  std::lock_guard k(mu_);
  if (durdu_) return std::nullopt;
  PlanIsi* p = plan_.ardindaki(no, ayarlar_.saat.tekduze());
  if (p == nullptr || !p->govdeSahibi || p->iptalEdiliyor) return std::nullopt;
  p->calisiyor = true;
  p->yazilmadanDeneniyor = true;
  BaslayanIs b;
  b.no = p->no;
  b.islem = p->islem;
  b.ip = p->ip;
  b.port = p->port;
  b.denemeSayisi = p->denemeSayisi + 1;
  b.govde = std::string(p->govde);
  b.yalnizcaDegisenler = p->yalnizcaDegisenler;
  return b;
}

void Teslimci::plandanCikar(std::int64_t no) {
  {
    std::lock_guard k(mu_);
    plan_.cikar(no);
    uyan_ = true;
  }
  cv_.notify_all();
}

void Teslimci::yerindeBeklesin(std::int64_t no, bool denendi, std::int64_t denemeSayisi,
                               const model::TeslimSonucu& kayit, const std::string& neden) {
  const auto simdi = ayarlar_.saat.tekduze();
  {
    std::lock_guard k(mu_);
    if (PlanIsi* p = plan_.bul(no); p != nullptr) {
      p->calisiyor = false;
      p->yazilmadanDeneniyor = false;
      if (denendi) p->denenmeli = false;
      p->denemeSayisi = denemeSayisi;
      p->sonraki = p->oneAlindi ? simdi : simdi + bekleme(std::max<std::int64_t>(denemeSayisi, 1));
      p->oneAlindi = false;
      p->sonuc = kayit;
      p->neden = neden;
    }
    // A worker that went to sleep while a caller held this job plans again.
    uyan_ = true;
  }
  cv_.notify_all();
}

Teslimci::DenemeOzeti Teslimci::sonucuIsle(std::int64_t no, const DenemeSonucu& d, std::optional<Hata> baslamadi,
                                           bool bitmis) {
  const auto simdi = ayarlar_.saat.tekduze();
  const auto duvar = ayarlar_.saat.duvar();
  std::optional<PlanIsi> is;
  {
    std::lock_guard k(mu_);
    if (const PlanIsi* p = plan_.bul(no); p != nullptr) is = *p;
  }
  if (bitmis || !is) {
    // Ended or taken back while it waited (cancelled, expired): nothing is in the way.
    plandanCikar(no);
    return DenemeOzeti{no, false, {}};
  }
  const model::TeslimSonucu kayit = sonucKaydi(d.sonuc);
  std::string neden = denemeNedeni(d.sonuc);
  bool biter = false;
  Durum yazildi;
  if (baslamadi) {
    // The store could not even mark the try: nothing reached the scale.
    yazildi = hataDon(*baslamadi);
  } else {
    ++is->denemeSayisi;
    if (d.tur == DenemeTuru::Teslim) {
      biter = true;
      iyiCevap(teraziAnahtari(is->ip, is->port));
      // The record changes in the same transaction as the job's end.
      VtYazimi aynaYazimi;
      const std::string terazi = aynaTeraziAdi(is->ip, is->port);
      if (ayna_ && d.gidenler) {
        aynaYazimi = ayna_->gonderimiYaz(terazi, *d.gidenler, no);
      } else if (ayna_ && is->islem == model::TeslimIslemi::TumunuSil) {
        aynaYazimi = ayna_->silmeyiYaz(terazi);
      }
      teslimYaziliyor(teraziAnahtari(is->ip, is->port));
      yazildi = depo_.tamamla(no, duvar, kayit, aynaYazimi);
      if (aynaYazimi) {
        if (yazildi) {
          ayna_->yazildi(terazi);
        } else {
          ayna_->yazilamadi(terazi, yazildi.error());
        }
      }
    } else if (d.tur == DenemeTuru::Kalici) {
      biter = true;
      yazildi = depo_.basarisiz(no, duvar, kayit);
      if (yazildi) loglaf("teslim: iş {} hiç teslim edilemez, başarısız: {}", isNoMetni(no), kayit.hataMesaji);
    } else if (simdi >= is->omurSonu) {
      biter = true;
      yazildi = depo_.basarisiz(no, duvar, kayit);
      if (yazildi) loglaf("teslim: iş {} {}: {}", isNoMetni(no), kSuresiDoldu, kayit.hataMesaji);
    } else {
      yazildi = depo_.yenidenBekle(no, duvar + bekleme(is->denemeSayisi), kayit);
    }
  }
  if (!yazildi) {
    // The job waits in its place, as before the try, and nothing passes it.
    loglaf("teslim: iş {}: {}", isNoMetni(no), yazildi.error().metin());
    neden = yazildi.error().metin();
    biter = false;
  }
  if (biter) {
    plandanCikar(no);
  } else {
    yerindeBeklesin(no, !baslamadi, is->denemeSayisi, kayit, neden);
  }
  return DenemeOzeti{no, !biter, std::move(neden)};
}

void Teslimci::omurleriBitir() {
  std::vector<std::int64_t> nolar;
  {
    std::lock_guard k(mu_);
    nolar = plan_.omruBitenler(ayarlar_.saat.tekduze());
    for (const auto no : nolar) plan_.bul(no)->calisiyor = true;
  }
  for (const auto no : nolar) {
    model::TeslimSonucu kayit;
    {
      std::lock_guard k(mu_);
      if (const PlanIsi* p = plan_.bul(no); p != nullptr && p->sonuc) kayit = *p->sonuc;
    }
    // A job never tried keeps no outcome of a try; it says why it ended.
    if (kayit.hataMesaji.empty()) kayit.hataMesaji = kSuresiDoldu;
    auto d = depo_.basarisiz(no, ayarlar_.saat.duvar(), kayit);
    if (d) {
      loglaf("teslim: iş {} {}: {}", isNoMetni(no), kSuresiDoldu, kayit.hataMesaji);
    } else {
      loglaf("teslim: iş {}: {}", isNoMetni(no), d.error().metin());
    }
    {
      std::lock_guard k(mu_);
      if (d) {
        plan_.cikar(no);
      } else if (PlanIsi* p = plan_.bul(no); p != nullptr) {
        p->calisiyor = false;
        p->omurSonu = ayarlar_.saat.tekduze() + ayarlar_.ilkBekleme;  // the store's write is tried again
      }
    }
    cv_.notify_all();
  }
}

void Teslimci::teslimYaziliyor(const std::string& terazi) {
  std::lock_guard k(mu_);
  diskteOlmayanTeslimler_.insert(terazi);
}

bool Teslimci::teslimDiskteOlmayabilir(const std::string& terazi) {
  std::lock_guard k(mu_);
  return diskteOlmayanTeslimler_.contains(terazi);
}

void Teslimci::teslimlerDiskte(const std::string& terazi) {
  std::lock_guard k(mu_);
  diskteOlmayanTeslimler_.erase(terazi);
}

void Teslimci::iyiCevap(const std::string& terazi) {
  const auto simdi = ayarlar_.saat.tekduze();
  std::lock_guard k(mu_);
  std::erase_if(iyiCevaplar_, [&](const auto& c) { return simdi - c.second >= kYoklamasizSure; });
  iyiCevaplar_[terazi] = simdi;
}

Durum Teslimci::yokla(const std::string& ip, int port) {
  {
    std::lock_guard k(mu_);
    const auto c = iyiCevaplar_.find(teraziAnahtari(ip, port));
    if (c != iyiCevaplar_.end() && ayarlar_.saat.tekduze() - c->second < kYoklamasizSure) return {};
  }
  return ayarlar_.yokla(ip, port);
}

void Teslimci::oneAl(const std::string& ip, int port) {
  const std::string terazi = teraziAnahtari(ip, port);
  iyiCevap(terazi);
  bool bekleyenVar = false;
  {
    std::lock_guard k(mu_);
    plan_.oneAl(terazi, ayarlar_.saat.tekduze());
    bekleyenVar = plan_.bastaki(terazi) != nullptr;
  }
  // A scale with no job waiting has nothing in the store to bring forward: the caller's
  // answer does not wait for the store's thread.
  if (!bekleyenVar) return;
  if (auto d = depo_.oneAl(ip, port, ayarlar_.saat.duvar()); !d) loglaf("teslim: {}", d.error().metin());
  uyandir();
}

Sonuclu<model::TeslimKabulu> Teslimci::kabulEt(const model::TeslimIstegi& istek) {
  auto k = depo_.kabulEt(istek, ayarlar_.saat.duvar());
  if (k) kabulPlanda(*k, istek, nullptr);
  return k;
}

void Teslimci::kabulPlanda(const model::TeslimKabulu& kabul, const model::TeslimIstegi& istek,
                           std::shared_ptr<const std::string> govdeSahibi) {
  if (kabul.tur != model::TeslimKabulu::Tur::Yeni) return;
  if (const auto no = isNoCoz(kabul.isNo)) {
    const auto simdi = ayarlar_.saat.tekduze();
    PlanIsi p;
    p.no = *no;
    p.islem = istek.islem;
    p.ip = istek.ip;
    p.port = istek.port;
    p.govdeBoyu = static_cast<std::int64_t>(istek.govde.size());
    p.yalnizcaDegisenler = istek.yalnizcaDegisenler;
    p.sonraki = simdi;
    p.omurSonu = simdi + ayarlar_.depo.omur;
    std::lock_guard kilit(mu_);
    // A small body stays at hand (up to a total), for a try right behind the one before it.
    if (govdeSahibi && p.govdeBoyu <= kTutulanGovde &&
        plan_.tutulanGovdeBayti() + p.govdeBoyu <= kTutulanGovdeToplami) {
      p.govdeSahibi = std::move(govdeSahibi);
      p.govde = istek.govde;
    }
    plan_.ekle(std::move(p));
    sonKabul_ = std::max<std::int64_t>(sonKabul_, *no);
  }
  uyandir();
}

Sonuclu<std::optional<model::TeslimIsi>> Teslimci::getir(std::string_view isNo) {
  const auto no = isNoCoz(isNo);
  // Text that is no job number is answered like an unknown job, without asking the store.
  if (!no) return std::optional<model::TeslimIsi>();
  return depo_.getir(*no);
}

Sonuclu<std::vector<model::TeslimIsi>> Teslimci::listele(const model::IsFiltresi& filtre) {
  return depo_.listele(filtre);
}

Sonuclu<model::TeslimIptali> Teslimci::iptalEt(std::string_view isNo) {
  const auto no = isNoCoz(isNo);
  if (!no) return model::TeslimIptali{};
  auto sonuc = depo_.iptalEt(*no, ayarlar_.saat.duvar(), iptaleHazirla(*no));
  iptalPlanda(*no, sonuc);
  return sonuc;
}

bool Teslimci::iptaleHazirla(std::int64_t no) {
  std::lock_guard k(mu_);
  PlanIsi* p = plan_.bul(no);
  if (p == nullptr) return false;
  if (p->yazilmadanDeneniyor) return true;
  ++p->iptalEdiliyor;
  return false;
}

void Teslimci::iptalPlanda(std::int64_t no, const Sonuclu<model::TeslimIptali>& iptal) {
  {
    std::lock_guard k(mu_);
    if (PlanIsi* p = plan_.bul(no); p != nullptr) {
      if (p->iptalEdiliyor > 0) --p->iptalEdiliyor;
      // One being claimed for a try finds it ended at the store and lets it go there.
      if (iptal && iptal->tur == model::TeslimIptali::Tur::Iptal && !p->calisiyor) plan_.cikar(no);
    }
    uyan_ = true;
  }
  cv_.notify_all();
}

// The job is in the plan before the caller hears 202: a synchronous request that passes
// validation after it goes behind it.
void Teslimci::kabulEt(model::TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi,
                       model::Bildirim<model::TeslimKabulu> bildir) {
  // What the plan keeps of it; the body is the owner's, valid while the owner lives.
  model::TeslimIstegi planda = istek;
  planda.anahtar.reset();
  auto tutulacak = static_cast<std::int64_t>(istek.govde.size()) <= kTutulanGovde ? govdeSahibi : nullptr;
  depo_.kabulEtSonra(std::move(istek), std::move(govdeSahibi), ayarlar_.saat.duvar(),
                     [this, planda = std::move(planda), govdeSahibi = std::move(tutulacak),
                      bildir = std::move(bildir)](Sonuclu<model::TeslimKabulu> k) mutable {
                       if (k) kabulPlanda(*k, planda, std::move(govdeSahibi));
                       bildir(std::move(k));
                     });
}

void Teslimci::getir(std::string isNo, model::Bildirim<std::optional<model::TeslimIsi>> bildir) {
  const auto no = isNoCoz(isNo);
  if (!no) return bildir(std::optional<model::TeslimIsi>());
  depo_.getirSonra(*no, std::move(bildir));
}

void Teslimci::listele(model::IsFiltresi filtre, model::Bildirim<std::vector<model::TeslimIsi>> bildir) {
  depo_.listeleSonra(std::move(filtre), std::move(bildir));
}

void Teslimci::iptalEt(std::string isNo, model::Bildirim<model::TeslimIptali> bildir) {
  const auto no = isNoCoz(isNo);
  if (!no) return bildir(model::TeslimIptali{});
  depo_.iptalEtSonra(*no, ayarlar_.saat.duvar(), iptaleHazirla(*no),
                     [this, no = *no, bildir = std::move(bildir)](Sonuclu<model::TeslimIptali> i) {
                       iptalPlanda(no, i);
                       bildir(std::move(i));
                     });
}

model::TeslimOzeti Teslimci::ozet() { return depo_.ozet(); }

std::unique_ptr<model::TeraziSirasi> Teslimci::siraAl(const std::string& ip, int port, bool teslimlerOnce) {
  return std::make_unique<Sira>(*this, ip, port, teslimlerOnce, teslimlerOnce ? sonKabul_.load() : 0);
}

}  // namespace varnik::teslim
