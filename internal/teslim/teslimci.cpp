#include "internal/teslim/teslimci.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "internal/api/dogrulama.hpp"
#include "internal/api/json_oku.hpp"
#include "internal/api/mesajlar.hpp"
#include "internal/api/yanit.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/teslim/saat_ayari.hpp"

namespace varnik::teslim {
namespace {

using Saat = std::chrono::system_clock;
constexpr int kVarsayilanOmurSaat = 72;
constexpr int kEnCokOmurSaat = 720;
// Expiry and the clean-up of old summaries need no exact moment; the worker looks at
// least this often.
constexpr auto kEnUzunUyku = std::chrono::seconds(60);
constexpr auto kTemizlikAraligi = std::chrono::hours(1);
// A try the queue refused (it was full) is put in again after this.
constexpr auto kRetSonrasi = std::chrono::seconds(1);

model::TeslimSonucu sonucKaydi(const Sonuclu<model::Sonuc>& sonuc) {
  model::TeslimSonucu s;
  if (!sonuc) {
    s.durum = 503;
  } else {
    s.durum = sonuc->Basarili ? 200 : 502;
    s.islenenKayitSayisi = sonuc->IslenenKayitSayisi;
    s.atlananKayitSayisi = sonuc->AtlananKayitSayisi;
  }
  s.hataMesaji = api::yanitMesaji(sonuc);
  return s;
}

}  // namespace

TeslimciAyarlari ortamdanAyarlar(const std::filesystem::path& varsayilanKlasor, std::string& uyari) {
  TeslimciAyarlari a;
  const std::filesystem::path klasor = ortamYolu("VARNIK_VERI").value_or(varsayilanKlasor);
  a.depo.yol = klasor / kDepoDosyasi;
  if (auto omur = saatAyari("VARNIK_TESLIM_OMRU_SAAT", kVarsayilanOmurSaat, kEnCokOmurSaat, uyari)) a.depo.omur = *omur;
  return a;
}

// The try in the server's queue: the worker waits for its end, the stop takes it back
// while it has not begun.
struct Teslimci::Deneme {
  std::stop_source iptal;
  bool basladi = false;
  bool bitti = false;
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
  // A try that the queue still runs uses the store and the client: it ends first.
  {
    std::unique_lock k(mu_);
    cv_.wait(k, [&] { return acikDeneme_ == 0; });
  }
  // The store's thread calls back into this object (uyandir): it ends while all is here.
  depo_.kapat();
}

Durum Teslimci::ac() { return depo_.baslangictaAc(Saat::now()); }

void Teslimci::baslat(KuyrugaKoy kuyruk) {
  std::lock_guard k(mu_);
  if (durdu_ || isci_.joinable()) return;
  kuyruk_ = std::move(kuyruk);
  isci_ = std::jthread([this](std::stop_token dur) { calis(std::move(dur)); });
}

void Teslimci::durdur() {
  std::shared_ptr<Deneme> bekleyen;
  {
    std::lock_guard k(mu_);
    durdu_ = true;
    if (deneme_ && !deneme_->basladi) bekleyen = deneme_;
  }
  cv_.notify_all();
  if (bekleyen) bekleyen->iptal.request_stop();  // the queue drops it and calls its refusal
  if (isci_.joinable()) {
    isci_.request_stop();
    isci_.join();
  }
}

void Teslimci::uyandir() {
  {
    std::lock_guard k(mu_);
    uyan_ = true;
  }
  cv_.notify_all();
}

void Teslimci::calis(std::stop_token dur) {
  auto sonTemizlik = Saat::time_point();
  while (!dur.stop_requested()) {
    const auto simdi = Saat::now();
    if (auto d = depo_.omruBitenleriBitir(simdi); !d) loglaf("teslim: {}", d.error().metin());
    if (simdi - sonTemizlik >= kTemizlikAraligi) {
      if (auto d = depo_.eskileriSil(simdi); !d) loglaf("teslim: {}", d.error().metin());
      sonTemizlik = simdi;
    }
    auto uyku = simdi + kEnUzunUyku;
    std::optional<std::int64_t> siradaki;
    if (auto bas = depo_.siradakiler(); !bas) {
      loglaf("teslim: {}", bas.error().metin());
    } else {
      // The head that has waited longest past its moment goes first.
      Saat::time_point enErken = Saat::time_point::max();
      for (const SiradakiIs& s : *bas) {
        if (s.durum != model::TeslimDurumu::Bekliyor) continue;
        if (s.sonrakiDeneme <= simdi && s.sonrakiDeneme < enErken) {
          enErken = s.sonrakiDeneme;
          siradaki = s.no;
        }
        uyku = std::min({uyku, s.sonrakiDeneme, s.omurSonu});
      }
    }

    std::unique_lock k(mu_);
    if (siradaki && !durdu_) {
      auto deneme = std::make_shared<Deneme>();
      deneme_ = deneme;
      const std::int64_t no = *siradaki;
      // Called exactly once per try put in the queue: when it has run, or when the queue
      // dropped it.
      // The wake-up is given under the lock: once it is released, the destructor may be
      // through, and nothing of this object may be touched any more.
      auto bitti = [this, deneme] {
        std::lock_guard k2(mu_);
        deneme->bitti = true;
        --acikDeneme_;
        cv_.notify_all();
      };
      auto calistir = [this, deneme, no, bitti] {
        {
          std::lock_guard k2(mu_);
          deneme->basladi = !durdu_;
        }
        if (deneme->basladi) {
          try {
            const std::lock_guard sira(teslimMu_);
            (void)dene(no, Baglam(deneme->iptal.get_token(), Baglam::Saat::now() + ayarlar_.denemeSuresi));
          } catch (const std::exception& e) {
            loglaf("teslim: deneme beklenmeyen hata verdi: {}", e.what());
          } catch (...) {
            loglaf("teslim: deneme beklenmeyen hata verdi");
          }
        }
        bitti();
      };
      KuyrugaKoy kuyruk = kuyruk_;
      ++acikDeneme_;
      k.unlock();
      auto eklendi = kuyruk(deneme->iptal, std::move(calistir), [bitti](const Hata&) { bitti(); });
      k.lock();
      if (!eklendi) {
        --acikDeneme_;  // the queue calls neither
        deneme_.reset();
        cv_.wait_for(k, dur, kRetSonrasi, [&] { return durdu_; });
        continue;
      }
      cv_.wait(k, dur, [&] { return deneme->bitti; });
      deneme_.reset();
      continue;
    }
    cv_.wait_until(k, dur, uyku, [&] { return uyan_ || durdu_; });
    uyan_ = false;
  }
}

std::optional<Sonuclu<model::Sonuc>> Teslimci::dene(std::int64_t no, const Baglam& ctx) {
  auto is = depo_.baslat(no, Saat::now());
  if (!is) {
    loglaf("teslim: {}", is.error().metin());
    return Sonuclu<model::Sonuc>(hataDon(is.error()));
  }
  if (!*is) return std::nullopt;
  model::UrunListesi gidenler;
  std::optional<AynaPlani> plan;
  Sonuclu<model::Sonuc> sonuc = islemiCalistir(**is, ctx, gidenler, plan);
  sonucuKaydet(**is, sonuc, gidenler, plan);
  return sonuc;
}

Sonuclu<model::Sonuc> Teslimci::islemiCalistir(BaslayanIs& is, const Baglam& ctx, model::UrunListesi& gidenler,
                                               std::optional<AynaPlani>& plan) {
  try {
    if (is.islem == model::TeslimIslemi::TumunuSil) {
      if (ayna_) ayna_->silmeOncesi(aynaTeraziAdi(is.ip, is.port));
      return istemci_.TumunuSil(ctx, is.ip, is.port);
    }
    // The body as it was received, decoded again as the request route decodes it.
    http::HttpIstek istek;
    istek.govde = std::move(is.govde);
    api::gonderIstek govde;
    api::UrunHazirlayici hazirlayici;
    if (auto okundu = api::okuJSON(istek, govde, hazirlayici); !okundu) {
      const auto& h = okundu.error();
      return hataDon(h.ayrinti.empty() ? h.mesaj : h.mesaj + ": " + h.ayrinti);
    }
    std::string().swap(istek.govde);
    if (const auto& hata = hazirlayici.hata()) return hataDon(*hata);
    gidenler = std::move(hazirlayici).urunler();
    if (!ayna_) return istemci_.UrunGonder(ctx, is.ip, is.port, gidenler);
    // What to leave out is decided now, against the record as it is at delivery.
    plan = ayna_->planla(is.ip, is.port, gidenler, is.yalnizcaDegisenler);
    if (plan->secilen) gidenler = std::move(*plan->secilen);
    plan->secilen.reset();
    Sonuclu<model::Sonuc> sonuc =
        gidenler.empty() ? Sonuclu<model::Sonuc>(model::Sonuc{true, {}, 0}) : istemci_.UrunGonder(ctx, is.ip, is.port, gidenler);
    if (sonuc && plan->uygulandi) sonuc->AtlananKayitSayisi = plan->atlanan;
    return sonuc;
  } catch (const std::bad_alloc&) {
    return hataDon(api::kBellekYetersiz);
  }
}

void Teslimci::sonucuKaydet(const BaslayanIs& is, const Sonuclu<model::Sonuc>& sonuc,
                            const model::UrunListesi& gidenler, const std::optional<AynaPlani>& plan) {
  const auto simdi = Saat::now();
  const model::TeslimSonucu kayit = sonucKaydi(sonuc);
  Durum d;
  if (sonuc && sonuc->Basarili) {
    // The record changes in the same transaction as the job's end.
    VtYazimi aynaYazimi;
    const std::string terazi = aynaTeraziAdi(is.ip, is.port);
    if (ayna_ && is.islem == model::TeslimIslemi::TumunuSil) {
      aynaYazimi = ayna_->silmeyiYaz(terazi);
    } else if (ayna_ && plan && !gidenler.empty()) {
      aynaYazimi = ayna_->gonderimiYaz(terazi, gidenler, is.no);
    }
    d = depo_.tamamla(is.no, simdi, kayit, aynaYazimi);
    if (aynaYazimi) {
      if (d) {
        ayna_->yazildi(terazi);
      } else {
        ayna_->yazilamadi(terazi, d.error());
      }
    }
    if (d) d = depo_.oneAl(is.ip, is.port, simdi);
  } else if (simdi >= is.omurSonu) {
    d = depo_.basarisiz(is.no, simdi, kayit);
  } else {
    // 5 s after the first try, doubling, never more than the longest back-off.
    auto bekleme = ayarlar_.ilkBekleme;
    for (std::int64_t i = 1; i < is.denemeSayisi && bekleme < ayarlar_.enUzunBekleme; ++i) bekleme *= 2;
    bekleme = std::min(bekleme, ayarlar_.enUzunBekleme);
    d = depo_.yenidenBekle(is.no, simdi + bekleme, kayit);
  }
  if (!d) loglaf("teslim: {}", d.error().metin());
}

Sonuclu<model::TeslimKabulu> Teslimci::kabulEt(const model::TeslimIstegi& istek) {
  auto k = depo_.kabulEt(istek, Saat::now());
  if (k && k->tur == model::TeslimKabulu::Tur::Yeni) uyandir();
  return k;
}

Sonuclu<std::optional<model::TeslimIsi>> Teslimci::getir(std::string_view isNo) {
  const auto no = isNoCoz(isNo);
  if (!no) return std::optional<model::TeslimIsi>();
  return depo_.getir(*no);
}

Sonuclu<std::vector<model::TeslimIsi>> Teslimci::listele(const model::IsFiltresi& filtre) {
  return depo_.listele(filtre);
}

Sonuclu<model::TeslimIptali> Teslimci::iptalEt(std::string_view isNo) {
  const auto no = isNoCoz(isNo);
  if (!no) return model::TeslimIptali{};
  auto sonuc = depo_.iptalEt(*no, Saat::now());
  if (sonuc && sonuc->tur == model::TeslimIptali::Tur::Iptal) uyandir();
  return sonuc;
}

void Teslimci::kabulEt(model::TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi,
                       model::Bildirim<model::TeslimKabulu> bildir) {
  depo_.kabulEtSonra(std::move(istek), std::move(govdeSahibi), Saat::now(),
                     [this, bildir = std::move(bildir)](Sonuclu<model::TeslimKabulu> k) {
                       if (k && k->tur == model::TeslimKabulu::Tur::Yeni) uyandir();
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
  depo_.iptalEtSonra(*no, Saat::now(), [this, bildir = std::move(bildir)](Sonuclu<model::TeslimIptali> i) {
    if (i && i->tur == model::TeslimIptali::Tur::Iptal) uyandir();
    bildir(std::move(i));
  });
}

model::TeslimOzeti Teslimci::ozet() { return depo_.ozet(); }

std::uint64_t Teslimci::kabulSirasi() { return static_cast<std::uint64_t>(depo_.sonNo()); }

Sonuclu<model::Sonuc> Teslimci::sirayla(const Baglam& ctx, const std::string& ip, int port, std::uint64_t sira,
                                        const std::function<Sonuclu<model::Sonuc>(const Baglam&)>& islem) {
  // No store was opened or made: nothing can wait ahead of this request.
  if (!depo_.acikMi() || sira == 0) {
    auto sonuc = islem(ctx);
    if (sonuc && sonuc->Basarili) basariliTemas(ip, port);
    return sonuc;
  }
  const std::lock_guard k(teslimMu_);
  auto nolar = depo_.bekleyenler(ip, port, static_cast<std::int64_t>(sira));
  if (!nolar) return hataDon(nolar.error());
  for (const std::int64_t no : *nolar) {
    auto sonuc = dene(no, ctx);
    if (sonuc && !(*sonuc && (*sonuc)->Basarili)) return std::move(*sonuc);
  }
  auto sonuc = islem(ctx);
  if (sonuc && sonuc->Basarili) basariliTemas(ip, port);
  return sonuc;
}

void Teslimci::basariliTemas(const std::string& ip, int port) {
  if (!depo_.acikMi()) return;
  if (auto d = depo_.oneAl(ip, port, Saat::now()); !d) {
    loglaf("teslim: {}", d.error().metin());
    return;
  }
  uyandir();
}

}  // namespace varnik::teslim
