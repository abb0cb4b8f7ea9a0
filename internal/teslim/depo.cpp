#include "internal/teslim/depo.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "internal/ortak/log.hpp"
#include "internal/ortak/sistem.hpp"
#include "internal/teslim/ayna.hpp"
#include "internal/teslim/depo_ipligi.hpp"
#include "internal/teslim/depo_ozeti.hpp"
#include "internal/teslim/depo_sema.hpp"
#include "internal/teslim/depo_sql.hpp"
#include "internal/teslim/is_numarasi.hpp"
#include "internal/teslim/vt.hpp"

namespace varnik::teslim {
namespace {

using model::TeslimDurumu;
using model::TeslimIslemi;
using model::Zaman;
namespace fs = std::filesystem;

// Accepts waiting together go into one commit up to this many body bytes; a larger body
// is committed alone, so the store never holds more than one large body at a time.
constexpr std::size_t kGrupBayti = 4u << 20;
// After a commit of this many body bytes, or once this many bytes of bodies were freed,
// the log is folded into the file and the file given back its free pages: a store that
// held a large body shrinks again once it has been delivered.
constexpr std::int64_t kBuyukGovde = 1 << 20;

// Times are stored as whole milliseconds since the epoch, so the SQL compares them as plain
// integers; anything finer is cut off.
std::int64_t ms(Zaman z) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(z.time_since_epoch()).count();
}
Zaman zaman(std::int64_t m) { return Zaman(std::chrono::duration_cast<Zaman::duration>(std::chrono::milliseconds(m))); }
std::optional<Zaman> zaman(std::optional<std::int64_t> m) {
  if (!m) return std::nullopt;
  return zaman(*m);
}

// FNV-1a over the body: tells a repeated request from another one under the same key
// after the body itself has gone with the job's end, and a body damaged on disk from the
// one received (any one changed byte changes it). The length is compared beside it.
std::int64_t ozetle(std::string_view govde) {
  // The digests are stored with the jobs, so other constants or another order of the two steps
  // would turn a genuine repeat of an older request into a conflict. The product wraps modulo
  // 2^64.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : govde) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // SQLite integers are signed 64-bit: the bits stay and large values turn negative. An empty body
  // gives 14695981039346656037, stored as -3750763034362895579. Only equality is tested, so the
  // sign does not matter.
  return static_cast<std::int64_t>(h);
}

Hata depoHatasi(const Hata& h) { return Hata::sar("teslim deposu", h); }
Hata kapaliHatasi() { return depoHatasi(Hata("kapandı")); }

model::TeslimIsi isOku(const Ifade& s) {
  model::TeslimIsi is;
  is.isNo = isNoMetni(s.tamsayi(0));
  is.islem = s.tamsayi(1) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder;
  is.terazi = fmt::format("{}:{}", s.metin(2), s.tamsayi(3));
  is.urunSayisi = s.tamsayiYaDaBos(4);
  is.durum = static_cast<TeslimDurumu>(s.tamsayi(5));
  is.kabul = zaman(s.tamsayi(6));
  is.denemeSayisi = s.tamsayi(7);
  is.sonDeneme = zaman(s.tamsayiYaDaBos(8));
  if (is.durum == TeslimDurumu::Bekliyor) is.sonrakiDeneme = zaman(s.tamsayiYaDaBos(9));
  is.bitis = zaman(s.tamsayiYaDaBos(10));
  if (!s.bosMu(11) || !s.bosMu(12)) {
    model::TeslimSonucu sonuc;
    if (const auto d = s.tamsayiYaDaBos(11)) sonuc.durum = static_cast<unsigned>(*d);
    sonuc.hataMesaji = s.metin(12);
    sonuc.islenenKayitSayisi = s.tamsayiYaDaBos(13);
    sonuc.atlananKayitSayisi = s.tamsayiYaDaBos(14);
    is.sonuc = std::move(sonuc);
  }
  return is;
}

enum class Bekleme { Disk, Sonra };

// The statements of one opening, each prepared once.
struct Ifadeler {
  Ifade anahtarBul, isEkle, govdeEkle, govdeSil, isGetir, liste, listeDurum, listeTerazi, listeTeraziDurum, iptal,
      baslat, baslayan, sonucYaz, omruBitti, oneAl, eskileriSil, sonMesaj, vakum, denetimNoktasi;

  static Sonuclu<Ifadeler> hazirla(Vt& v) {
    Ifadeler i;
    const std::pair<Ifade*, std::string_view> liste[] = {
        {&i.anahtarBul, sql::kAnahtarBul}, {&i.isEkle, sql::kIsEkle},
        {&i.govdeEkle, sql::kGovdeEkle},   {&i.govdeSil, sql::kGovdeSil},
        {&i.isGetir, sql::kIsGetir},       {&i.liste, sql::kListe},
        {&i.listeDurum, sql::kListeDurum}, {&i.listeTerazi, sql::kListeTerazi},
        {&i.listeTeraziDurum, sql::kListeTeraziDurum}, {&i.iptal, sql::kIptal},
        {&i.baslat, sql::kBaslat},         {&i.baslayan, sql::kBaslayan},
        {&i.sonucYaz, sql::kSonucYaz},     {&i.omruBitti, sql::kOmruBitti},
        {&i.oneAl, sql::kOneAl},           {&i.eskileriSil, sql::kEskileriSil},
        {&i.sonMesaj, sql::kSonMesaj},     {&i.vakum, "PRAGMA incremental_vacuum"},
        {&i.denetimNoktasi, "PRAGMA wal_checkpoint(TRUNCATE)"},
    };
    for (const auto& [ifade, metin] : liste) {
      auto s = v.hazirla(metin);
      if (!s) return hataDon(s.error());
      *ifade = std::move(*s);
    }
    return i;
  }
};

// An accept waiting for its commit.
struct Kabul {
  model::TeslimIstegi istek;
  std::shared_ptr<const std::string> govdeSahibi;
  Zaman simdi;
  model::Bildirim<model::TeslimKabulu> bildir;
  std::optional<Sonuclu<model::TeslimKabulu>> sonuc;
  std::optional<DepoOzeti::Bekleyen> eklenen;
};

}  // namespace

// Pads to twelve digits, 42 becoming "000000000042", so that the texts sort like the numbers up to
// that width. A longer number is written in full.
std::string isNoMetni(std::int64_t no) { return fmt::format("{:012}", no); }

// The way back from isNoMetni, though the padding is not required: "42" and "000000000042" name
// the same job.
std::optional<std::int64_t> isNoCoz(std::string_view metin) {
  // Eighteen digits fit in 64 signed bits whatever they are, so the conversion below cannot
  // overflow.
  if (metin.empty() || metin.size() > 18) return std::nullopt;
  std::int64_t no = 0;
  const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), no);
  // The conversion stops at the first character that is no digit, so "12a" is caught by the end
  // pointer. Zero and negative values go too: job numbers start at 1.
  if (hata != std::errc() || son != metin.data() + metin.size() || no <= 0) return std::nullopt;
  for (char c : metin)
    if (c < '0' || c > '9') return std::nullopt;
  return no;
}

// Everything below runs on the store's thread, but the accepts' queue, the published
// summary and the two atomics, which any thread reads.
class TeslimDeposu::Cekirdek {
 public:
  explicit Cekirdek(DepoAyarlari ayarlar)
      : ayarlar_(std::move(ayarlar)),
        numaralar_(ayarlar_.yol),
        iplik_(ayarlar_.yenidenDeneme, [this] { yenidenDene(); }) {}

  ~Cekirdek() { kapat(); }

  void kapat() {
    iplik_.durdur();
    // The thread has ended: what its last commits left in the log goes to the disk here.
    if (auto d = diskeYaz(); !d) loglaf("teslim deposu: {}", d.error().metin());
    // Accepts handed in after the last batch was taken.
    std::vector<Kabul> kalan;
    {
      std::lock_guard k(kabulMu_);
      kalan.swap(kabuller_);
      kapandi_ = true;
    }
    for (auto& k : kalan) k.bildir(hataDon(kapaliHatasi()));
  }

  template <class F>
  auto calistir(F f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    return iplik_.calistir(std::move(f), [] { return R(hataDon(kapaliHatasi())); });
  }

  template <class T, class F>
  void sonra(model::Bildirim<T> bildir, F f) {
    auto paylasilan = std::make_shared<model::Bildirim<T>>(std::move(bildir));
    if (!iplik_.ekle([paylasilan, f = std::move(f)]() mutable { (*paylasilan)(f()); })) {
      (*paylasilan)(hataDon(kapaliHatasi()));
    }
  }

  bool acikMi() const { return acik_.load(); }
  bool diskteOlmayanVar() const { return diskteOlmayan_.load(); }
  bool aynaVar() const { return ayarlar_.ayna; }
  std::uint64_t acilisSayaci() const { return acilis_.load(); }
  const fs::path& yol() const { return ayarlar_.yol; }
  std::shared_ptr<const model::TeslimOzeti> ozet() const { return ozet_.goruntu(); }

  // --- opening ---

  // The open store; nullptr when there is none and `olustur` is false; the error when it
  // cannot be used.
  Sonuclu<Vt*> vt(bool olustur, Zaman simdi) {
    if (vt_) return &vt_;
    if (kaliciHata_) return hataDon(*kaliciHata_);
    std::error_code ec;
    const bool vardi = std::filesystem::exists(ayarlar_.yol, ec);
    if (!vardi && !olustur) {
      // Nothing was ever stored: a failure to make the file is no store to report.
      return static_cast<Vt*>(nullptr);
    }
    auto d = vardi ? Durum() : dosyayiOlustur();
    bool bozuk = false;
    if (d) d = acVeHazirla(simdi, bozuk);
    if (!d) {
      Hata h = depoHatasi(bozuk ? d.error() : gercekNeden(d.error()));
      if (bozuk) {
        kaliciHata_ = h;
      } else {
        geciciHata_ = h;
      }
      acik_ = vardi || bozuk;
      // What was found cannot be read: the waiting jobs are not known.
      ozet_.temizle();
      ozet_.yayinla(h.metin(), vardi);
      return hataDon(std::move(h));
    }
    if (geciciHata_) loglaf("teslim deposu yeniden kullanılabilir: {}", yolMetni());
    geciciHata_.reset();
    acik_ = true;
    ++acilis_;
    yayinla();
    return &vt_;
  }

  // The idle wake-up: what the tries left in the log is flushed, and a store that could
  // not be opened for a passing reason is tried again.
  void yenidenDene() {
    if (auto d = diskeYaz(); !d) loglaf("teslim deposu: {}", d.error().metin());
    if (vt_ || kaliciHata_ || !geciciHata_) return;
    (void)vt(false, std::chrono::system_clock::now());  // a failure stays in the summary
  }

  // --- accepts ---

  void kabulEtSonra(model::TeslimIstegi istek, std::shared_ptr<const std::string> sahip, Zaman simdi,
                    model::Bildirim<model::TeslimKabulu> bildir) {
    bool ilk = false;
    {
      std::lock_guard k(kabulMu_);
      if (!kapandi_) {
        ilk = kabuller_.empty();
        kabuller_.push_back(Kabul{std::move(istek), std::move(sahip), simdi, std::move(bildir), {}, {}});
        bildir = nullptr;
      }
    }
    if (bildir) return bildir(hataDon(kapaliHatasi()));
    // The first of a batch puts the batch's writing in; the rest join it while it waits.
    if (ilk && !iplik_.ekle([this] { kabulleriYaz(); })) {
      std::vector<Kabul> kalan;
      {
        std::lock_guard k(kabulMu_);
        kalan.swap(kabuller_);
      }
      for (auto& k : kalan) k.bildir(hataDon(kapaliHatasi()));
    }
  }

  // --- what the routes ask ---

  Sonuclu<std::optional<model::TeslimIsi>> getir(std::int64_t no) {
    auto v = vt(false, std::chrono::system_clock::now());
    if (!v) return hataDon(v.error());
    if (*v == nullptr) return std::optional<model::TeslimIsi>();
    std::optional<model::TeslimIsi> is;
    auto r = isOkuNo(no, is);
    if (!r) return hataDon(depoHatasi(r.error()));
    return is;
  }

  Sonuclu<std::vector<model::TeslimIsi>> listele(const model::IsFiltresi& filtre) {
    auto v = vt(false, std::chrono::system_clock::now());
    if (!v) return hataDon(v.error());
    std::vector<model::TeslimIsi> isler;
    if (*v == nullptr) return isler;
    std::string ip;
    std::int64_t port = 0;
    if (filtre.terazi) {
      const auto iki = filtre.terazi->rfind(':');
      ip = filtre.terazi->substr(0, iki);
      port = std::stoll(filtre.terazi->substr(iki + 1));
    }
    Ifade& s = filtre.terazi ? (filtre.durum ? ifade_->listeTeraziDurum : ifade_->listeTerazi)
                             : (filtre.durum ? ifade_->listeDurum : ifade_->liste);
    if (filtre.durum) s.bagla(1, static_cast<std::int64_t>(*filtre.durum));
    if (filtre.terazi) s.bagla(2, std::string_view(ip)).bagla(3, port);
    s.bagla(4, static_cast<std::int64_t>(filtre.limit));
    if (auto d = herSatir(s, [&](const Ifade& i) { isler.push_back(gorunur(isOku(i), i.tamsayi(0))); }); !d) {
      return hataDon(depoHatasi(d.error()));
    }
    return isler;
  }

  Sonuclu<model::TeslimIptali> iptalEt(std::int64_t no, Zaman simdi, bool deneniyor) {
    auto v = vt(false, simdi);
    if (!v) return hataDon(v.error());
    if (*v == nullptr) return model::TeslimIptali{};
    auto islem = islemAc();
    if (!islem) return hataDon(depoHatasi(islem.error()));
    bool iptal = false;
    if (!deneniyor) {
      ifade_->iptal.bagla(1, no).bagla(2, ms(simdi));
      if (auto d = ifade_->iptal.calistir(); !d) return hataDon(depoHatasi(d.error()));
      iptal = vt_.degisen() == 1;
    }
    if (iptal) {
      if (auto d = ifade_->govdeSil.bagla(1, no).calistir(); !d) return hataDon(depoHatasi(d.error()));
    }
    model::TeslimIptali sonuc;
    std::optional<model::TeslimIsi> is;
    if (auto r = isOkuNo(no, is); !r) return hataDon(depoHatasi(r.error()));
    if (is) {
      // Its start may not be written yet: the try has begun all the same.
      if (deneniyor && is->durum == TeslimDurumu::Bekliyor) {
        is->durum = TeslimDurumu::Calisiyor;
        is->sonrakiDeneme.reset();
      }
      sonuc.tur = iptal ? model::TeslimIptali::Tur::Iptal : model::TeslimIptali::Tur::Olmaz;
      sonuc.is = std::move(is);
    }
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    if (iptal) isBitti(no, false);
    return sonuc;
  }

  // --- what the worker asks ---

  // From memory. A store that could not be opened has none: its error is in the summary,
  // and the worker does not repeat it in the log at every wake-up.
  Sonuclu<std::vector<SiradakiIs>> siradakiler() { return ozet_.baslar(); }

  Sonuclu<std::vector<std::int64_t>> bekleyenler(const std::string& ip, int port, std::int64_t sonNo) {
    return ozet_.bekleyenler(ip, port, sonNo);
  }

  // Once per opening, for the scheduler's view: every undelivered job, oldest first.
  Sonuclu<std::vector<BekleyenIs>> bekleyenIsler() {
    std::vector<BekleyenIs> isler;
    if (!vt_) return isler;
    auto s = vt_.hazirla(
        "SELECT no, islem, ip, port, govdeBoyu, denemeSayisi, kabul, omurSonu, sonrakiDeneme, sonucDurum, "
        "sonucMesaj, sonucSayi FROM isler WHERE durum IN (0, 1) ORDER BY no");
    if (!s) return hataDon(depoHatasi(s.error()));
    auto d = herSatir(*s, [&](const Ifade& i) {
      BekleyenIs b;
      b.no = i.tamsayi(0);
      b.islem = i.tamsayi(1) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder;
      b.ip = i.metin(2);
      b.port = static_cast<int>(i.tamsayi(3));
      b.govdeBoyu = i.tamsayi(4);
      b.denemeSayisi = i.tamsayi(5);
      b.kabul = zaman(i.tamsayi(6));
      b.omurSonu = zaman(i.tamsayi(7));
      b.sonrakiDeneme = zaman(i.tamsayiYaDaBos(8));
      if (!i.bosMu(9) || !i.bosMu(10)) {
        model::TeslimSonucu sonuc;
        if (const auto durum = i.tamsayiYaDaBos(9)) sonuc.durum = static_cast<unsigned>(*durum);
        sonuc.hataMesaji = i.metin(10);
        sonuc.islenenKayitSayisi = i.tamsayiYaDaBos(11);
        b.sonuc = std::move(sonuc);
      }
      isler.push_back(std::move(b));
    });
    if (!d) return hataDon(depoHatasi(d.error()));
    return isler;
  }

  // Job `no` read for a try, its body checked against its digest before anything reads it:
  // a body changed on disk is never delivered.
  enum class Okunan { Hazir, Bitmis, Bozuk };
  Sonuclu<Okunan> baslayaniOku(std::int64_t no, BaslayanIs& b, std::string& bozukluk) {
    b = BaslayanIs{};
    b.no = no;
    std::int64_t boy = 0, ozet = 0, durum = -1;
    bool govdeVar = false;
    auto r = tekSatir(ifade_->baslayan.bagla(1, no), [&](const Ifade& s) {
      b.islem = s.tamsayi(0) == 1 ? TeslimIslemi::TumunuSil : TeslimIslemi::UrunGonder;
      b.ip = s.metin(1);
      b.port = static_cast<int>(s.tamsayi(2));
      b.denemeSayisi = s.tamsayi(3) + 1;  // this try
      b.omurSonu = zaman(s.tamsayi(4));
      boy = s.tamsayi(5);
      ozet = s.tamsayi(6);
      govdeVar = s.tamsayi(7) != 0;
      b.yalnizcaDegisenler = s.tamsayi(8) != 0;
      durum = s.tamsayi(9);
    });
    if (!r) return hataDon(r.error());
    const bool bekliyor = durum == static_cast<std::int64_t>(TeslimDurumu::Bekliyor) ||
                          durum == static_cast<std::int64_t>(TeslimDurumu::Calisiyor);
    if (!*r || !bekliyor) return Okunan::Bitmis;
    if (govdeVar) {
      auto govde = vt_.baytOku("govdeler", "govde", no);
      if (!govde) return hataDon(govde.error());
      b.govde = std::move(*govde);
    }
    if (!govdeVar || static_cast<std::int64_t>(b.govde.size()) != boy || ozetle(b.govde) != ozet) {
      bozukluk = fmt::format("{} bayt bekleniyordu, {} bayt {}", boy, govdeVar ? b.govde.size() : 0,
                             govdeVar ? "özeti tutmuyor" : "bulunamadı");
      return Okunan::Bozuk;
    }
    return Okunan::Hazir;
  }

  // Marks job `no` running, one try more; false when it was not waiting any more.
  Sonuclu<bool> baslamayiYaz(std::int64_t no, Zaman simdi) {
    if (auto d = ifade_->baslat.bagla(1, no).bagla(2, ms(simdi)).calistir(); !d) return hataDon(d.error());
    return vt_.degisen() == 1;
  }

  Sonuclu<std::optional<BaslayanIs>> baslat(std::int64_t no, Zaman simdi) {
    if (!vt_) return std::optional<BaslayanIs>();
    // Lost in a power cut, a try's start only leaves the job waiting with one try less,
    // and it is tried again, as a running job is after any restart.
    auto islem = islemAc(Bekleme::Sonra);
    if (!islem) return hataDon(depoHatasi(islem.error()));
    BaslayanIs b;
    std::string bozukluk;
    auto okunan = baslayaniOku(no, b, bozukluk);
    if (!okunan) return hataDon(depoHatasi(okunan.error()));
    if (*okunan == Okunan::Bitmis) return std::optional<BaslayanIs>();
    if (*okunan == Okunan::Bozuk) {
      loglaf("teslim: iş {} deposunda bozuk gövde ({}), başarısız sayıldı", isNoMetni(no), bozukluk);
      islem->geriAl();
      if (auto d = sonucYaz(no, TeslimDurumu::Basarisiz, simdi, std::nullopt,
                            model::TeslimSonucu{std::nullopt, kBozukGovde, std::nullopt}, Bekleme::Disk);
          !d)
        return hataDon(d.error());
      return std::optional<BaslayanIs>();
    }
    auto basladi = baslamayiYaz(no, simdi);
    if (!basladi) return hataDon(depoHatasi(basladi.error()));
    if (!*basladi) return std::optional<BaslayanIs>();
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    ozet_.basladi(no);
    yayinla();
    return std::optional<BaslayanIs>(std::move(b));
  }

  // One job's end or its wait for the next try: the row and, at an end, its body, together.
  // `ek` runs in the same transaction (what the job's end changes elsewhere in the store).
  Durum sonucYaz(std::int64_t no, TeslimDurumu durum, std::optional<Zaman> bitis, std::optional<Zaman> sonraki,
                 const model::TeslimSonucu& sonuc, Bekleme bekleme, const VtYazimi& ek = {},
                 std::optional<std::int64_t> ardindaki = std::nullopt) {
    if (!vt_) return {};
    auto islem = islemAc(bekleme);
    if (!islem) return hataDon(depoHatasi(islem.error()));
    const auto bitisMs = bitis ? std::optional<std::int64_t>(ms(*bitis)) : std::nullopt;
    const std::int64_t sonrakiAni = sonraki ? ms(*sonraki) : 0;
    const auto sonrakiMs = sonraki ? std::optional<std::int64_t>(sonrakiAni) : std::nullopt;
    ifade_->sonucYaz.bagla(1, no)
        .bagla(2, static_cast<std::int64_t>(durum))
        .bagla(3, bitisMs)
        .bagla(4, sonrakiMs)
        .bagla(5, sonuc.durum ? std::optional<std::int64_t>(*sonuc.durum) : std::nullopt)
        .bagla(6, std::string_view(sonuc.hataMesaji))
        .bagla(7, sonuc.islenenKayitSayisi)
        .bagla(8, sonuc.atlananKayitSayisi);
    if (auto d = ifade_->sonucYaz.calistir(); !d) return hataDon(depoHatasi(d.error()));
    if (bitis) {
      if (auto d = ifade_->govdeSil.bagla(1, no).calistir(); !d) return hataDon(depoHatasi(d.error()));
    }
    if (ek) {
      if (auto d = ek(vt_); !d) return hataDon(depoHatasi(d.error()));
    }
    // The try of the job behind it has begun already, with the body it was accepted with.
    // Its start is no condition of this end: a statement that failed alone is undone
    // alone (the job is then tried on as waiting); one that took the transaction with it
    // takes this end too.
    bool ardindakiBasladi = false;
    if (ardindaki) {
      auto b = baslamayiYaz(*ardindaki, bitis.value_or(std::chrono::system_clock::now()));
      if (!b && !vt_.islemde()) return hataDon(depoHatasi(b.error()));
      ardindakiBasladi = b && *b;
    }
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    if (ardindakiBasladi) ozet_.basladi(*ardindaki);
    if (const DepoOzeti::Bekleyen* b = ozet_.bul(no)) {
      ozet_.mesaj(b->ip, b->port, sonuc.hataMesaji, ms(std::chrono::system_clock::now()));
    }
    if (bitis) {
      isBitti(no, durum == TeslimDurumu::Basarisiz);
    } else {
      ozet_.bekliyor(no, sonrakiAni);
      yayinla();
    }
    return {};
  }

  Durum omruBitenleriBitir(Zaman simdi) {
    if (!vt_) return {};
    const auto nolar = ozet_.omruBitenler(ms(simdi));
    if (nolar.empty()) return {};
    auto islem = islemAc();
    if (!islem) return hataDon(depoHatasi(islem.error()));
    std::vector<std::pair<std::int64_t, std::string>> bitenler;
    for (const std::int64_t no : nolar) {
      std::string mesaj;
      auto r = tekSatir(ifade_->omruBitti.bagla(1, no).bagla(2, ms(simdi)),
                        [&](const Ifade& s) { mesaj = s.metin(2); });
      if (!r) return hataDon(depoHatasi(r.error()));
      if (!*r) continue;
      if (auto d = ifade_->govdeSil.bagla(1, no).calistir(); !d) return hataDon(depoHatasi(d.error()));
      bitenler.emplace_back(no, std::move(mesaj));
    }
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    for (auto& [no, mesaj] : bitenler) {
      if (const DepoOzeti::Bekleyen* b = ozet_.bul(no)) ozet_.mesaj(b->ip, b->port, std::move(mesaj), ms(simdi));
      isBitti(no, true);
    }
    return {};
  }

  Durum oneAl(const std::string& ip, int port, Zaman simdi) {
    if (!vt_) return {};
    const auto nolar = ozet_.ilerideBekleyenler(ip, port, ms(simdi));
    if (nolar.empty()) return {};
    auto islem = islemAc();
    if (!islem) return hataDon(depoHatasi(islem.error()));
    for (const std::int64_t no : nolar) {
      if (auto d = ifade_->oneAl.bagla(1, no).bagla(2, ms(simdi)).calistir(); !d) return hataDon(depoHatasi(d.error()));
    }
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    for (const std::int64_t no : nolar) ozet_.bekliyor(no, ms(simdi));
    yayinla();
    return {};
  }

  Durum eskileriSil(Zaman simdi) {
    if (!vt_) return {};
    Ifade& s = ifade_->eskileriSil;
    s.bagla(1, ms(simdi - ayarlar_.ozetSuresi));
    std::map<std::pair<std::string, int>, std::int64_t> basarisizlar;
    std::set<std::pair<std::string, int>> teraziler;
    auto d = herSatir(s, [&](const Ifade& i) {
      std::pair<std::string, int> t{i.metin(0), static_cast<int>(i.tamsayi(1))};
      if (i.tamsayi(2) == static_cast<std::int64_t>(TeslimDurumu::Basarisiz)) ++basarisizlar[t];
      teraziler.insert(std::move(t));
    });
    if (!d) return hataDon(depoHatasi(d.error()));
    for (const auto& [t, n] : basarisizlar) ozet_.basarisizlarGitti(t.first, t.second, n);
    // The last message of a scale may have gone with its job.
    for (const auto& t : teraziler) {
      if (auto d = sonMesajiOku(t.first, t.second); !d) return d;
    }
    yayinla();
    return {};
  }

  // How a transaction's commit meets the disk. Disk: it waits until its writes are there,
  // for what a caller has been or will be told rests on it. Sonra: the worker's marks of a
  // try and of its outcome, which reach the disk at the next flush (diskeYaz): the worker
  // asks for one during a try at most every 200 ms and when it rests, a synchronous send
  // or delete to a scale with such a delivery before its own operation, and so does the
  // idle wake-up. Lost in a power cut before it, such a mark only makes its job, and
  // those after it on its scale, happen again in their order (the log keeps commits in
  // order and a cut loses only its end), so the scale still ends with the newest
  // accepted data.
  Sonuclu<VtIslem> islemAc(Bekleme bekleme = Bekleme::Disk) {
    const bool bekle = bekleme == Bekleme::Disk;
    if (diskiBekliyor_ != bekle) {
      if (auto d = vt_.diskiBekle(bekle); d) {
        diskiBekliyor_ = bekle;
      } else if (bekle) {
        return hataDon(d.error());
      }
      // A commit that could not be told not to wait waits: slower, as safe.
    }
    if (!diskiBekliyor_) diskteOlmayan_ = true;
    return VtIslem::basla(vt_);
  }

  // What the commits that did not wait left in the log reaches the disk.
  Durum diskeYaz() {
    if (!vt_ || !diskteOlmayan_) return {};
    if (auto d = vt_.gunluguDiskeYaz(); !d) return hataDon(depoHatasi(d.error()));
    diskteOlmayan_ = false;
    return {};
  }

  void diskeYazSonra() {
    (void)iplik_.ekle([this] {
      if (auto d = diskeYaz(); !d) loglaf("teslim deposu: {}", d.error().metin());
    });
  }

  // Gives the file back the pages its freed bodies held, and folds the log into it.
  void bakim() {
    if (!vt_) return;
    if (auto d = ifade_->vakum.calistir(); !d) loglaf("teslim deposu: {}", d.error().metin());
    denetimNoktasi();
  }

 private:
  Durum dosyayiOlustur() {
    const auto klasor = ayarlar_.yol.parent_path();
    std::error_code ec;
    if (!klasor.empty() && !std::filesystem::exists(klasor, ec)) {
      std::filesystem::create_directories(klasor, ec);
      if (ec) return hataDon(sistemHatasi(fmt::format("klasör oluşturulamadı: {}", yolMetni(klasor)), ec));
      loglaf("teslim deposu klasörü oluşturuldu: {}", yolMetni(klasor));
    }
    // Made through the system, so that a folder that cannot be written says why in the
    // system's words; an empty file is an empty database to SQLite.
    return dosyaYoksaOlustur(ayarlar_.yol);
  }

  // SQLite names the last file it tried: for a store on a disk or in a folder that cannot
  // be written, that is often the log it then tried to open read-only ("No such file or
  // directory"). Making the log's file ourselves names the real cause in its place; a
  // file made so is taken away again, one that was there is left as it was.
  Hata gercekNeden(const Hata& h) {
    if (sonAcmaKodu_ != SQLITE_CANTOPEN && sonAcmaKodu_ != SQLITE_READONLY) return h;
    fs::path gunluk = ayarlar_.yol;
    gunluk += "-wal";
    std::error_code ec;
    if (fs::exists(gunluk, ec)) return h;
    auto d = dosyaYoksaOlustur(gunluk);
    if (d) {
      fs::remove(gunluk, ec);
      return h;
    }
    return Hata::sar("dosya yazılamıyor", d.error());
  }

  // Opens the file and makes it ready; `bozuk` when the file is damaged or not ours, which
  // is never tried again in this run.
  Durum acVeHazirla(Zaman simdi, bool& bozuk) {
    sonAcmaKodu_ = SQLITE_OK;
    auto acilan = Vt::ac(ayarlar_.yol, false);
    if (!acilan) {
      sonAcmaKodu_ = SQLITE_CANTOPEN;
      return hataDon(acilan.error());
    }
    Vt& v = *acilan;
    auto d = semayiHazirla(v, yolMetni(), bozuk);
    if (!d) {
      sonAcmaKodu_ = v.sonHataKodu();
      bozuk = bozuk || sonAcmaKodu_ == SQLITE_CORRUPT || sonAcmaKodu_ == SQLITE_NOTADB;
      return d;
    }
    // Jobs that were running when the program ended are tried again: at least once.
    auto sifirla = v.hazirla("UPDATE isler SET durum = 0, sonrakiDeneme = ?1 WHERE durum = 1");
    if (!sifirla) return hataDon(sifirla.error());
    if (auto r = sifirla->bagla(1, ms(simdi)).calistir(); !r) return r;
    auto ifadeler = Ifadeler::hazirla(v);
    if (!ifadeler) return hataDon(ifadeler.error());
    auto son = tekDeger(v, "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'isler'), 0), "
                           "coalesce((SELECT max(no) FROM isler), 0))");
    if (!son) return hataDon(son.error());
    auto numara = numaralar_.ac(*son);
    if (!numara) {
      bozuk = numaralar_.bozukMu();
      return hataDon(numara.error());
    }
    if (auto o = ozetiKur(v, ozet_); !o) return o;
    vt_ = std::move(v);
    ifade_ = std::move(*ifadeler);
    diskiBekliyor_ = true;  // as the schema's set-up left it
    return {};
  }

  Durum sonMesajiOku(const std::string& ip, int port) {
    std::string mesaj;
    auto r = tekSatir(ifade_->sonMesaj.bagla(1, std::string_view(ip)).bagla(2, std::int64_t{port}),
                      [&](const Ifade& i) { mesaj = i.metin(0); });
    if (!r) return hataDon(depoHatasi(r.error()));
    ozet_.mesajiKoy(ip, port, std::move(mesaj));
    return {};
  }

  // Only the head of a scale has a try of its own planned: the ones behind it wait for it.
  model::TeslimIsi gorunur(model::TeslimIsi is, std::int64_t no) const {
    if (is.durum == TeslimDurumu::Bekliyor && !ozet_.basMi(no)) is.sonrakiDeneme.reset();
    return is;
  }

  Durum isOkuNo(std::int64_t no, std::optional<model::TeslimIsi>& is) {
    auto r = tekSatir(ifade_->isGetir.bagla(1, no), [&](const Ifade& s) { is = isOku(s); });
    if (!r) return hataDon(r.error());
    if (is) is = gorunur(std::move(*is), no);
    return {};
  }

  void isBitti(std::int64_t no, bool basarisiz) {
    if (const DepoOzeti::Bekleyen* b = ozet_.bul(no)) bosaltilan_ += b->boy;
    ozet_.bitti(no, basarisiz);
    yayinla();
    if (bosaltilan_ >= kBuyukGovde) {
      bosaltilan_ = 0;
      // After the caller has its answer; left out at the stop.
      (void)iplik_.ekle([this] { bakim(); });
    }
  }

  void denetimNoktasi() {
    if (auto d = ifade_->denetimNoktasi.calistir(); !d) loglaf("teslim deposu: {}", d.error().metin());
  }

  void yayinla() {
    ozet_.yayinla(kaliciHata_ ? std::optional<std::string>(kaliciHata_->metin()) : std::nullopt, false);
  }

  std::string yolMetni(const std::filesystem::path& p) const {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
  }
  std::string yolMetni() const { return yolMetni(ayarlar_.yol); }

  // --- the accepts' batch ---

  void kabulleriYaz() {
    std::vector<Kabul> grup;
    bool kaldi = false;
    {
      std::lock_guard k(kabulMu_);
      std::size_t bayt = 0, n = 0;
      while (n < kabuller_.size() && (n == 0 || bayt + kabuller_[n].istek.govde.size() <= kGrupBayti)) {
        bayt += kabuller_[n].istek.govde.size();
        ++n;
      }
      grup.assign(std::make_move_iterator(kabuller_.begin()), std::make_move_iterator(kabuller_.begin() + n));
      kabuller_.erase(kabuller_.begin(), kabuller_.begin() + n);
      kaldi = !kabuller_.empty();
    }
    // The rest goes behind whatever was handed in meanwhile.
    if (kaldi && !iplik_.ekle([this] { kabulleriYaz(); })) {
      std::vector<Kabul> kalan;
      {
        std::lock_guard k(kabulMu_);
        kalan.swap(kabuller_);
      }
      for (auto& k : kalan) k.bildir(hataDon(kapaliHatasi()));
    }
    std::int64_t bayt = 0;
    for (const auto& k : grup) bayt += static_cast<std::int64_t>(k.istek.govde.size());
    if (auto d = grubuYaz(grup); !d) {
      // One of them failed the whole commit: each is written alone, so the others do not
      // share its fate.
      if (grup.size() == 1) {
        grup.front().sonuc = Sonuclu<model::TeslimKabulu>(hataDon(d.error()));
      } else {
        for (auto& k : grup) {
          std::vector<Kabul> tek;
          tek.push_back(std::move(k));
          if (auto t = grubuYaz(tek); !t) tek.front().sonuc = Sonuclu<model::TeslimKabulu>(hataDon(t.error()));
          k = std::move(tek.front());
        }
      }
    }
    for (auto& k : grup) {
      k.bildir(std::move(*k.sonuc));
      k.govdeSahibi.reset();  // the body goes now, before the next batch is taken
    }
    if (bayt >= kBuyukGovde && vt_) denetimNoktasi();
  }

  // The batch in one transaction; each one's own refusal (the limits, a key) in its
  // `sonuc`. An error means nothing of the batch was committed.
  Durum grubuYaz(std::vector<Kabul>& grup) {
    for (auto& k : grup) {
      k.sonuc.reset();
      k.eklenen.reset();
    }
    auto v = vt(true, grup.front().simdi);
    if (!v) return hataDon(v.error());
    if (auto d = numaralar_.ayir(static_cast<std::int64_t>(grup.size())); !d) return hataDon(depoHatasi(d.error()));
    const std::int64_t ilkNo = numaralar_.son();
    auto islem = islemAc();
    if (!islem) return hataDon(depoHatasi(islem.error()));
    std::int64_t no = ilkNo;
    std::int64_t sayi = ozet_.bekleyenSayisi(), bayt = ozet_.bekleyenBayti();
    for (auto& k : grup) {
      auto r = birKabul(k, no, sayi, bayt);
      if (!r) return hataDon(depoHatasi(r.error()));
    }
    // Given even when the commit fails: it may have reached the disk all the same.
    numaralar_.kullanildi(no);
    if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
    for (auto& k : grup) {
      if (k.eklenen) ozet_.ekle(std::move(*k.eklenen));
    }
    yayinla();
    return {};
  }

  // One accept inside the batch's transaction; `no` the last number given, `sayi` and
  // `bayt` what waits with this batch's ones counted.
  Durum birKabul(Kabul& k, std::int64_t& no, std::int64_t& sayi, std::int64_t& bayt) {
    const model::TeslimIstegi& istek = k.istek;
    const std::int64_t islemKodu = istek.islem == TeslimIslemi::TumunuSil ? 1 : 0;
    const std::int64_t ozet = ozetle(istek.govde);
    const auto boy = static_cast<std::int64_t>(istek.govde.size());
    if (istek.anahtar) {
      std::optional<model::TeslimKabulu> bulunan;
      auto r = tekSatir(ifade_->anahtarBul.bagla(1, std::string_view(*istek.anahtar)).bagla(2, ms(k.simdi)),
                        [&](const Ifade& s) {
                          model::TeslimKabulu t;
                          t.isNo = isNoMetni(s.tamsayi(0));
                          t.durum = static_cast<TeslimDurumu>(s.tamsayi(1));
                          const bool ayni = s.tamsayi(2) == islemKodu && s.metin(3) == istek.ip &&
                                            s.tamsayi(4) == istek.port && s.tamsayi(5) == boy &&
                                            s.tamsayi(6) == ozet;
                          t.tur = ayni ? model::TeslimKabulu::Tur::Tekrar : model::TeslimKabulu::Tur::Cakisma;
                          bulunan = std::move(t);
                        });
      if (!r) return hataDon(r.error());
      if (bulunan) {
        k.sonuc = std::move(*bulunan);
        return {};
      }
    }
    if (sayi >= ayarlar_.enCokBekleyen || bayt + boy > ayarlar_.enCokGovdeBayti) {
      k.sonuc = Sonuclu<model::TeslimKabulu>(hataDon(depoHatasi(Hata(kKuyrukDolu))));
      return {};
    }
    const std::int64_t yeniNo = no + 1;
    const auto omurSonu = k.simdi + ayarlar_.omur;
    ifade_->isEkle.bagla(1, yeniNo)
        .bagla(2, islemKodu)
        .bagla(3, std::string_view(istek.ip))
        .bagla(4, std::int64_t{istek.port})
        .bagla(5, istek.urunSayisi)
        .bagla(6, boy)
        .bagla(7, ozet)
        .bagla(8, istek.anahtar)
        .bagla(9, ms(k.simdi))
        .bagla(10, ms(omurSonu))
        .bagla(11, std::int64_t{istek.yalnizcaDegisenler ? 1 : 0});
    if (auto d = ifade_->isEkle.calistir(); !d) return d;
    // The row first with room for the body, then the body written into it in place: bound
    // as a value it would be copied whole into the row's record first.
    if (auto d = ifade_->govdeEkle.bagla(1, yeniNo).bagla(2, boy).calistir(); !d) return d;
    if (auto d = vt_.baytYaz("govdeler", "govde", yeniNo, istek.govde); !d) return d;
    no = yeniNo;
    ++sayi;
    bayt += boy;
    k.sonuc = model::TeslimKabulu{model::TeslimKabulu::Tur::Yeni, isNoMetni(yeniNo), TeslimDurumu::Bekliyor};
    k.eklenen = DepoOzeti::Bekleyen{yeniNo, istek.ip, istek.port, TeslimDurumu::Bekliyor, ms(k.simdi), ms(k.simdi),
                                    ms(omurSonu), boy};
    return {};
  }

  const DepoAyarlari ayarlar_;
  Vt vt_;
  std::optional<Ifadeler> ifade_;
  IsNumaralari numaralar_;
  // A file that is damaged or not ours: never tried again in this run.
  std::optional<Hata> kaliciHata_;
  // The last try to open failed for a passing reason: tried again.
  std::optional<Hata> geciciHata_;
  DepoOzeti ozet_;
  std::int64_t bosaltilan_ = 0;  // body bytes freed since the last vacuum
  bool diskiBekliyor_ = true;    // the connection's commits wait for the disk
  int sonAcmaKodu_ = 0;          // SQLite's code for the last failed opening
  std::atomic<bool> acik_{false};
  std::atomic<std::uint64_t> acilis_{0};  // how often a store was opened in this run
  // Commits in the log that may not be on the disk yet; read by any thread to skip a
  // needless hand-over.
  std::atomic<bool> diskteOlmayan_{false};

  std::mutex kabulMu_;
  std::vector<Kabul> kabuller_;
  bool kapandi_ = false;

  // Last: the thread ends before anything it uses goes.
  DepoIpligi iplik_;
};

// --- TeslimDeposu ---

TeslimDeposu::TeslimDeposu(DepoAyarlari ayarlar) : c_(std::make_unique<Cekirdek>(std::move(ayarlar))) {}

TeslimDeposu::~TeslimDeposu() = default;

void TeslimDeposu::kapat() { c_->kapat(); }

bool TeslimDeposu::acikMi() const { return c_->acikMi(); }

std::uint64_t TeslimDeposu::acilisSayaci() const { return c_->acilisSayaci(); }

Durum TeslimDeposu::baslangictaAc(Zaman simdi) {
  // No file: nothing to open, and nothing made.
  std::error_code ec;
  if (!std::filesystem::exists(c_->yol(), ec)) return {};
  return c_->calistir([&]() -> Durum {
    auto v = c_->vt(false, simdi);
    if (!v) return hataDon(v.error());
    // What the scales confirmed is kept only while it is kept up to date: the sends of a
    // run without the record would leave it claiming products the scales no longer hold.
    if (*v != nullptr && !c_->aynaVar()) {
      if (auto d = aynayiBosalt(**v); !d) return hataDon(depoHatasi(d.error()));
    }
    return {};
  });
}

Durum TeslimDeposu::islemdeBurada(const VtYazimi& yazim) {
  auto v = c_->vt(true, std::chrono::system_clock::now());
  if (!v) return hataDon(v.error());
  if (*v == nullptr) return hataDon(depoHatasi(Hata("açılamadı")));
  auto islem = c_->islemAc();
  if (!islem) return hataDon(depoHatasi(islem.error()));
  if (auto d = yazim(**v); !d) return hataDon(depoHatasi(d.error()));
  if (auto d = islem->onayla(); !d) return hataDon(depoHatasi(d.error()));
  return {};
}

Durum TeslimDeposu::okurkenBurada(const VtYazimi& okuma) {
  auto v = c_->vt(false, std::chrono::system_clock::now());
  if (!v) return hataDon(v.error());
  if (*v == nullptr) return {};  // no store: nothing recorded
  if (auto d = okuma(**v); !d) return hataDon(depoHatasi(d.error()));
  return {};
}

Durum TeslimDeposu::islemde(const VtYazimi& yazim) {
  return c_->calistir([&] { return islemdeBurada(yazim); });
}

void TeslimDeposu::islemdeSonra(VtYazimi yazim, model::Bildirim<void> bildir) {
  c_->sonra(std::move(bildir), [this, yazim = std::move(yazim)] { return islemdeBurada(yazim); });
}

void TeslimDeposu::okurkenSonra(VtYazimi okuma, model::Bildirim<void> bildir) {
  c_->sonra(std::move(bildir), [this, okuma = std::move(okuma)] { return okurkenBurada(okuma); });
}

Durum TeslimDeposu::okurken(const VtYazimi& okuma) {
  return c_->calistir([&] { return okurkenBurada(okuma); });
}

Sonuclu<model::TeslimKabulu> TeslimDeposu::kabulEt(const model::TeslimIstegi& istek, Zaman simdi) {
  std::promise<Sonuclu<model::TeslimKabulu>> p;
  auto f = p.get_future();
  c_->kabulEtSonra(istek, nullptr, simdi, [&p](Sonuclu<model::TeslimKabulu> k) { p.set_value(std::move(k)); });
  return f.get();
}

void TeslimDeposu::kabulEtSonra(model::TeslimIstegi istek, std::shared_ptr<const std::string> govdeSahibi,
                                Zaman simdi, model::Bildirim<model::TeslimKabulu> bildir) {
  c_->kabulEtSonra(std::move(istek), std::move(govdeSahibi), simdi, std::move(bildir));
}

Sonuclu<std::optional<model::TeslimIsi>> TeslimDeposu::getir(std::int64_t no) {
  return c_->calistir([&] { return c_->getir(no); });
}

void TeslimDeposu::getirSonra(std::int64_t no, model::Bildirim<std::optional<model::TeslimIsi>> bildir) {
  c_->sonra(std::move(bildir), [c = c_.get(), no] { return c->getir(no); });
}

Sonuclu<std::vector<model::TeslimIsi>> TeslimDeposu::listele(const model::IsFiltresi& filtre) {
  return c_->calistir([&] { return c_->listele(filtre); });
}

void TeslimDeposu::listeleSonra(model::IsFiltresi filtre, model::Bildirim<std::vector<model::TeslimIsi>> bildir) {
  c_->sonra(std::move(bildir), [c = c_.get(), filtre = std::move(filtre)] { return c->listele(filtre); });
}

Sonuclu<model::TeslimIptali> TeslimDeposu::iptalEt(std::int64_t no, Zaman simdi, bool deneniyor) {
  return c_->calistir([&] { return c_->iptalEt(no, simdi, deneniyor); });
}

void TeslimDeposu::iptalEtSonra(std::int64_t no, Zaman simdi, bool deneniyor,
                                model::Bildirim<model::TeslimIptali> bildir) {
  c_->sonra(std::move(bildir), [c = c_.get(), no, simdi, deneniyor] { return c->iptalEt(no, simdi, deneniyor); });
}

model::TeslimOzeti TeslimDeposu::ozet() const { return *c_->ozet(); }

Sonuclu<std::vector<SiradakiIs>> TeslimDeposu::siradakiler() {
  return c_->calistir([&] { return c_->siradakiler(); });
}

Sonuclu<std::vector<BekleyenIs>> TeslimDeposu::bekleyenIsler() {
  return c_->calistir([&] { return c_->bekleyenIsler(); });
}

Sonuclu<std::vector<std::int64_t>> TeslimDeposu::bekleyenler(const std::string& ip, int port, std::int64_t sonNo) {
  return c_->calistir([&] { return c_->bekleyenler(ip, port, sonNo); });
}

Sonuclu<std::optional<BaslayanIs>> TeslimDeposu::baslat(std::int64_t no, Zaman simdi) {
  return c_->calistir([&] { return c_->baslat(no, simdi); });
}

Durum TeslimDeposu::tamamla(std::int64_t no, Zaman simdi, const model::TeslimSonucu& sonuc, const VtYazimi& ek) {
  return c_->calistir(
      [&] { return c_->sonucYaz(no, TeslimDurumu::Tamamlandi, simdi, std::nullopt, sonuc, Bekleme::Sonra, ek); });
}

std::future<Durum> TeslimDeposu::tamamlaArkadan(std::int64_t no, Zaman simdi, model::TeslimSonucu sonuc,
                                                std::int64_t ardindaki) {
  auto soz = std::make_shared<std::promise<Durum>>();
  auto yazildi = soz->get_future();
  c_->sonra(model::Bildirim<void>([soz](Durum d) { soz->set_value(std::move(d)); }),
            [c = c_.get(), no, simdi, sonuc = std::move(sonuc), ardindaki] {
              return c->sonucYaz(no, TeslimDurumu::Tamamlandi, simdi, std::nullopt, sonuc, Bekleme::Sonra, {},
                                 ardindaki);
            });
  return yazildi;
}

Durum TeslimDeposu::basarisiz(std::int64_t no, Zaman simdi, const model::TeslimSonucu& sonuc) {
  return c_->calistir(
      [&] { return c_->sonucYaz(no, TeslimDurumu::Basarisiz, simdi, std::nullopt, sonuc, Bekleme::Disk); });
}

Durum TeslimDeposu::yenidenBekle(std::int64_t no, Zaman sonraki, const model::TeslimSonucu& sonuc) {
  return c_->calistir(
      [&] { return c_->sonucYaz(no, TeslimDurumu::Bekliyor, std::nullopt, sonraki, sonuc, Bekleme::Sonra); });
}

Durum TeslimDeposu::diskeYaz() {
  if (!c_->diskteOlmayanVar()) return {};
  return c_->calistir([&] { return c_->diskeYaz(); });
}

void TeslimDeposu::diskeYazSonra() {
  if (c_->diskteOlmayanVar()) c_->diskeYazSonra();
}

Durum TeslimDeposu::omruBitenleriBitir(Zaman simdi) {
  return c_->calistir([&] { return c_->omruBitenleriBitir(simdi); });
}

Durum TeslimDeposu::oneAl(const std::string& ip, int port, Zaman simdi) {
  if (!c_->acikMi()) return {};  // nothing stored: the store's thread is not started for it
  return c_->calistir([&] { return c_->oneAl(ip, port, simdi); });
}

Durum TeslimDeposu::eskileriSil(Zaman simdi) {
  if (!c_->acikMi()) return {};
  return c_->calistir([&] { return c_->eskileriSil(simdi); });
}

}  // namespace varnik::teslim
