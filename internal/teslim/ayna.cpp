/*
 * Leaves products a scale already holds out of a send, by comparing each product's JSON text with
 * the row kept for its scale and PLU number. A send goes through planla, the scale operation and
 * gonderimiYaz; a clear goes through silmeOncesi, the operation and silmeyiYaz. After each of
 * these writes the caller reports to yazildi or yazilamadi, which keep the set of scales whose
 * rows cannot be relied on. That set is shared between the callers' threads and the store's
 * thread, so mu_ guards it, while the rows are reached through the store.
 */
#include "internal/teslim/ayna.hpp"

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "internal/model/varsayilan.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/metin.hpp"
#include "internal/teslim/saat_ayari.hpp"

namespace varnik::teslim {
namespace {

using model::Zaman;

constexpr int kVarsayilanTazelikSaat = 168;
constexpr int kEnCokTazelikSaat = 720;
// A row stamped a little ahead of now is a clock set back by the shop PC's time service;
// one further ahead is not trusted.
constexpr auto kSaatPayi = std::chrono::minutes(1);

// The cast drops the part below a millisecond. Stamps and the freshness bounds both pass through
// here, so they are cut alike before they are compared.
std::int64_t ms(Zaman z) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(z.time_since_epoch()).count();
}
Zaman zaman(std::int64_t m) { return Zaman(std::chrono::duration_cast<Zaman::duration>(std::chrono::milliseconds(m))); }

// Stops at a statement that cannot be prepared, so bagla only ever sees a usable one.
template <class Bagla>
Durum yurut(Vt& vt, std::string_view sql, Bagla bagla) {
  auto s = vt.hazirla(sql);
  if (!s) return hataDon(s.error());
  bagla(*s);
  return s->calistir();
}

// Leaves the scale's row in aynaTeraziler alone, so the times of its last send and clear survive.
Durum teraziyiBosalt(Vt& vt, const std::string& terazi) {
  return yurut(vt, "DELETE FROM aynaUrunleri WHERE terazi = ?1", [&](Ifade& s) { s.bagla(1, terazi); });
}

}  // namespace

// The text is the key in both tables and in kirli_, and it is not normalised: two spellings of one
// address count as two scales.
std::string aynaTeraziAdi(std::string_view ip, int port) { return fmt::format("{}:{}", ip, port); }

Durum aynayiBosalt(Vt& vt) {
  auto var = vt.hazirla("SELECT EXISTS (SELECT 1 FROM aynaUrunleri) OR EXISTS (SELECT 1 FROM aynaTeraziler)");
  if (!var) return hataDon(var.error());
  auto r = var->adim();
  if (!r) return hataDon(r.error());
  const bool dolu = *r && var->tamsayi(0) != 0;
  (void)var->calistir();
  // An empty record is left without opening a write transaction.
  if (!dolu) return {};
  auto islem = VtIslem::basla(vt);
  if (!islem) return hataDon(islem.error());
  if (auto d = vt.yurut("DELETE FROM aynaUrunleri; DELETE FROM aynaTeraziler;"); !d) return d;
  return islem->onayla();
}

std::optional<AynaAyarlari> ortamdanAynaAyarlari(std::string& uyari) {
  const char* acik = std::getenv("VARNIK_AYNA");
  // A string_view must not be built from the null pointer getenv gives for an unset variable.
  const std::string_view a = acik != nullptr ? std::string_view(acik) : std::string_view();
  if (a.empty() || a == "0") return std::nullopt;
  if (a != "1") {
    uyari = fmt::format("VARNIK_AYNA \"{}\" geçersiz (1 ya da 0), terazi kaydı tutulmuyor", a);
    return std::nullopt;
  }
  AynaAyarlari ayarlar;
  // When saatAyari gives no value, tazelik keeps the default of its declaration, which has to stay
  // equal to kVarsayilanTazelikSaat.
  if (auto t = saatAyari("VARNIK_AYNA_TAZELIK_SAAT", kVarsayilanTazelikSaat, kEnCokTazelikSaat, uyari)) {
    ayarlar.tazelik = *t;
  }
  return ayarlar;
}

std::optional<PakettekiUrun> paketteki(const model::UrunGorunumu& urun, const PaketMetni& donustur) {
  // The defaults are filled into a copy, because the caller still sends the product as it came.
  model::UrunGorunumu u = urun;
  if (!model::varsayilanlariUygula(u, model::VarsayilanKapsami::Paket)) return std::nullopt;
  rapidjson::StringBuffer tampon;
  rapidjson::Writer<rapidjson::StringBuffer> y(tampon);
  PakettekiUrun sonuc;
  bool tamam = true;
  y.StartObject();
  // The order in which herAlan visits the fields is the order of the JSON keys, and rows are
  // compared as text. Adding, renaming or reordering a field makes stored rows differ, so those
  // products are sent once more.
  model::herAlan(
      [&](const model::UrunAlani& alan, const auto& deger) {
        using T = std::decay_t<decltype(deger)>;
        y.Key(alan.anahtar.data(), static_cast<rapidjson::SizeType>(alan.anahtar.size()));
        if constexpr (std::is_same_v<T, std::string_view>) {
          std::string metin(deger);
          if (donustur) {
            auto d = donustur(deger);
            if (!d) {
              // The return only leaves this field's call; the flag is what discards the incomplete
              // JSON afterwards.
              tamam = false;
              return;
            }
            metin = std::move(*d);
          }
          y.String(metin.data(), static_cast<rapidjson::SizeType>(metin.size()));
          // Taken after the conversion, so the row's key is the number in the form the pack
          // carries. The move has to follow the write into the JSON, which still reads metin.
          if (alan.kalem == model::PaketKalemi::PluNumarasi) sonuc.pluNo = std::move(metin);
        } else if constexpr (std::is_same_v<T, std::optional<std::int32_t>>) {
          y.Int(deger.value_or(0));  // the pack's defaults have filled both in
        } else {
          // A number written only when positive reaches the scale as none at all.
          y.Int(alan.kural == model::AlanKurali::PozitifseYazilir && deger < 0 ? 0 : deger);
        }
      },
      u);
  y.EndObject();
  if (!tamam) return std::nullopt;
  sonuc.alanlarJson.assign(tampon.GetString(), tampon.GetSize());
  return sonuc;
}

TeraziAynasi::TeraziAynasi(AynaAyarlari ayarlar, TeslimDeposu& depo) : ayarlar_(std::move(ayarlar)), depo_(depo) {}

bool TeraziAynasi::kirliMi(const std::string& terazi) const {
  std::lock_guard k(mu_);
  return kirli_.contains(terazi);
}

void TeraziAynasi::yazilamadi(const std::string& terazi, const Hata& neden) {
  bool yeni = false;
  {
    // The lock covers only the insertion and is released before the log line is written.
    std::lock_guard k(mu_);
    yeni = kirli_.insert(terazi).second;
  }
  // Once per scale until its record is up to date again: a store that stays unusable
  // would otherwise add lines to every send.
  if (yeni) loglaf("terazi kaydı {} güncellenemedi, bu terazi için kullanılmıyor: {}", terazi, neden.metin());
}

// Call this only after the commit: dropping the mark earlier would let planla rely on rows that a
// rollback had brought back.
void TeraziAynasi::yazildi(const std::string& terazi) {
  std::lock_guard k(mu_);
  kirli_.erase(terazi);
}

// Does not take the mark away, since the surrounding transaction can still fail; the caller does
// that through yazildi once it has committed.
Durum TeraziAynasi::kirliyseBosalt(Vt& vt, const std::string& terazi) const {
  if (!kirliMi(terazi)) return {};
  return teraziyiBosalt(vt, terazi);
}

// Works in one transaction: a product whose row is fresh and equal is left out and keeps its row,
// and for the others the row is deleted. The scale must be contacted only after this returns, or a
// send cut off halfway would leave rows for products it may have changed.
AynaPlani TeraziAynasi::planla(const std::string& ip, int port, const model::UrunListesi& urunler,
                               bool yalnizcaDegisenler) {
  AynaPlani plan;
  plan.terazi = aynaTeraziAdi(ip, port);
  // Read once, so that every branch inside the transaction acts on the same answer.
  const bool kirli = kirliMi(plan.terazi);
  const auto simdi = ayarlar_.saat();
  // With a freshness of 168 hours, a row 167 hours old can still skip its product and one 169
  // hours old cannot. At the other end, a stamp 30 seconds ahead of now passes and one two minutes
  // ahead does not.
  const std::int64_t enEski = ms(simdi - ayarlar_.tazelik);
  const std::int64_t enYeni = ms(simdi + kSaatPayi);
  std::optional<model::UrunListesi> secilen;
  std::int32_t atlanan = 0;
  Durum d = depo_.islemde([&](Vt& vt) -> Durum {
    if (kirli) {
      if (auto b = teraziyiBosalt(vt, plan.terazi); !b) return b;
    }
    auto sil = vt.hazirla("DELETE FROM aynaUrunleri WHERE terazi = ?1 AND pluNo = ?2");
    if (!sil) return hataDon(sil.error());
    // The scale is bound once here; the loop rebinds only the PLU number.
    sil->bagla(1, plan.terazi);
    std::optional<Ifade> bul;
    // A PLU number that comes twice in one list is always sent: which of its versions the
    // scale keeps depends on both going, in their order.
    std::unordered_map<std::string_view, int> kacKez;
    if (yalnizcaDegisenler) {
      secilen.emplace();
      // A marked scale has just lost its rows, so there is nothing to look up and bul stays empty,
      // which sends every product.
      if (!kirli) {
        auto b = vt.hazirla("SELECT alanlar, zaman FROM aynaUrunleri WHERE terazi = ?1 AND pluNo = ?2");
        if (!b) return hataDon(b.error());
        b->bagla(1, plan.terazi);
        bul = std::move(*b);
      }
      // For a list with the numbers 5, 7, 5 the count of 5 is 2, so both of its entries go and
      // only 7 is compared.
      for (const model::UrunGorunumu& u : urunler) ++kacKez[kirp(u.PluNo)];
    }
    for (const model::UrunGorunumu& u : urunler) {
      // Without a comparison only the PLU number is needed, for the row to remove.
      const auto p = bul ? paketteki(u, ayarlar_.paketMetni) : std::optional<PakettekiUrun>();
      // A product whose pack text could not be built is not compared either; it stays in the send,
      // where its failure can be reported.
      if (bul && p && kacKez[kirp(u.PluNo)] == 1) {
        bul->bagla(2, p->pluNo);
        auto r = bul->adim();
        if (!r) return hataDon(r.error());
        bool ayni = false;
        if (*r) {
          const std::int64_t z = bul->tamsayi(1);
          ayni = z >= enEski && z <= enYeni && bul->metin(0) == p->alanlarJson;
          if (auto son = bul->calistir(); !son) return son;
        }
        if (ayni) {
          ++atlanan;
          // This also passes over the delete below, so the row keeps its old stamp. An unchanged
          // product is therefore sent again once that stamp is older than the freshness.
          continue;
        }
      }
      if (secilen) secilen->ekle(u);
      if (!kirli) {
        if (p) {
          sil->bagla(2, p->pluNo);
        } else {
          // Rows are stored under the converted number, so the delete has to look for that form;
          // the unconverted one is used only when the conversion fails.
          const auto plu = ayarlar_.paketMetni ? ayarlar_.paketMetni(kirp(u.PluNo)) : std::string(kirp(u.PluNo));
          sil->bagla(2, plu ? std::string_view(*plu) : kirp(u.PluNo));
        }
        if (auto s = sil->calistir(); !s) return s;
      }
    }
    return {};
  });
  // The deletes did not take effect, so old rows may still stand while the products are about to
  // be sent; the mark keeps them from being used. secilen and atlanan may be half filled and are
  // not copied into the plan.
  if (!d) {
    yazilamadi(plan.terazi, d.error());
    return plan;  // everything goes, the record not consulted
  }
  yazildi(plan.terazi);
  // Also true for a marked scale, where the comparison was asked for and nothing could be skipped:
  // the caller then reports 0 rather than no count.
  plan.uygulandi = yalnizcaDegisenler;
  plan.atlanan = atlanan;
  // Nothing was left out: the list goes as it came, without the copy.
  if (atlanan > 0) plan.secilen = std::move(secilen);
  return plan;
}

VtYazimi TeraziAynasi::gonderimiYaz(const std::string& terazi, const model::UrunListesi& gidenler,
                                    std::optional<std::int64_t> isNo) {
  // Read when the function is made, not when the store runs it, so a wait in the store's queue
  // does not make the rows look newer.
  const std::int64_t simdi = ms(ayarlar_.saat());
  return [this, terazi, &gidenler, isNo, simdi](Vt& vt) -> Durum {
    // Old rows of a marked scale go first: the caller lifts the mark after the commit, and
    // leftovers would then count as confirmed.
    if (auto b = kirliyseBosalt(vt, terazi); !b) return b;
    auto ekle = vt.hazirla(
        "INSERT OR REPLACE INTO aynaUrunleri(terazi, pluNo, alanlar, zaman, isNo) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!ekle) return hataDon(ekle.error());
    ekle->bagla(1, terazi).bagla(4, simdi).bagla(5, isNo);
    // When a number occurs twice, the later entry replaces the earlier one, so the row ends with
    // the last version in the list.
    for (const model::UrunGorunumu& u : gidenler) {
      const auto p = paketteki(u, ayarlar_.paketMetni);
      if (!p) continue;  // never reached the scale as a product
      ekle->bagla(2, p->pluNo).bagla(3, p->alanlarJson);
      if (auto d = ekle->calistir(); !d) return d;
    }
    return yurut(vt,
                 "INSERT INTO aynaTeraziler(terazi, sonGonderim) VALUES (?1, ?2) "
                 "ON CONFLICT(terazi) DO UPDATE SET sonGonderim = excluded.sonGonderim",
                 [&](Ifade& s) { s.bagla(1, terazi).bagla(2, simdi); });
  };
}

// A failure here does not stop the clear; the mark makes the rows left behind unusable.
void TeraziAynasi::silmeOncesi(const std::string& terazi) {
  if (auto d = depo_.islemde([&](Vt& vt) { return teraziyiBosalt(vt, terazi); }); !d) {
    yazilamadi(terazi, d.error());
    return;
  }
  yazildi(terazi);
}

VtYazimi TeraziAynasi::silmeyiYaz(const std::string& terazi) {
  const std::int64_t simdi = ms(ayarlar_.saat());
  return [terazi, simdi](Vt& vt) -> Durum {
    // Deletes again although silmeOncesi has done so, because that attempt may have failed and the
    // mark is lifted once this commits.
    if (auto b = teraziyiBosalt(vt, terazi); !b) return b;
    return yurut(vt,
                 "INSERT INTO aynaTeraziler(terazi, sonSilme) VALUES (?1, ?2) "
                 "ON CONFLICT(terazi) DO UPDATE SET sonSilme = excluded.sonSilme",
                 [&](Ifade& s) { s.bagla(1, terazi).bagla(2, simdi); });
  };
}

Sonuclu<model::Sonuc> TeraziAynasi::urunGonder(
    const std::string& ip, int port, const model::UrunListesi& urunler, bool yalnizcaDegisenler,
    const std::function<Sonuclu<model::Sonuc>(const model::UrunListesi&)>& gonder) {
  const AynaPlani plan = planla(ip, port, urunler, yalnizcaDegisenler);
  const model::UrunListesi& gidecek = plan.gidecek(urunler);
  // When every product was skipped, gonder is not called and a success is returned: 40 unchanged
  // products give 40 skipped and no contact with the scale.
  Sonuclu<model::Sonuc> sonuc = gidecek.empty() ? Sonuclu<model::Sonuc>(model::Sonuc{true, {}, 0}) : gonder(gidecek);
  if (sonuc && sonuc->Basarili && !gidecek.empty()) {
    // gidecek refers to the plan's own list or to the caller's; both outlive this call, which
    // waits for the write to finish.
    if (auto d = depo_.islemde(gonderimiYaz(plan.terazi, gidecek, std::nullopt)); !d) {
      yazilamadi(plan.terazi, d.error());
    } else {
      yazildi(plan.terazi);
    }
  }
  if (sonuc && plan.uygulandi) sonuc->AtlananKayitSayisi = plan.atlanan;
  return sonuc;
}

Sonuclu<model::Sonuc> TeraziAynasi::tumunuSil(const std::string& ip, int port,
                                              const std::function<Sonuclu<model::Sonuc>()>& sil) {
  const std::string terazi = aynaTeraziAdi(ip, port);
  silmeOncesi(terazi);
  Sonuclu<model::Sonuc> sonuc = sil();
  // After a failed clear the rows stay removed, so the next send treats the scale's products as
  // unknown.
  if (sonuc && sonuc->Basarili) {
    if (auto d = depo_.islemde(silmeyiYaz(terazi)); !d) {
      yazilamadi(terazi, d.error());
    } else {
      yazildi(terazi);
    }
  }
  return sonuc;
}

namespace {

// A question answered from the store's thread: `oku` fills `*sonuc` there, and `bildir`
// hears it, or the store's error.
template <class T, class Oku>
void depodanSor(TeslimDeposu& depo, bool yazar, Oku oku, model::Bildirim<T> bildir) {
  // Shared by both functions, which run after this one has returned. A read without a store
  // succeeds without calling oku, so bildir then receives T as constructed here: an empty list, or
  // no value.
  auto sonuc = std::make_shared<T>();
  VtYazimi is = [sonuc, oku = std::move(oku)](Vt& vt) { return oku(vt, *sonuc); };
  model::Bildirim<void> bitti = [sonuc, bildir = std::move(bildir)](Durum d) {
    if (!d) return bildir(hataDon(std::move(d.error())));
    bildir(std::move(*sonuc));
  };
  if (yazar) {
    depo.islemdeSonra(std::move(is), std::move(bitti));
  } else {
    depo.okurkenSonra(std::move(is), std::move(bitti));
  }
}

}  // namespace

void TeraziAynasi::teraziler(model::Bildirim<std::vector<model::TeraziKaydi>> bildir) {
  depodanSor<std::vector<model::TeraziKaydi>>(
      depo_, false,
      [](Vt& vt, std::vector<model::TeraziKaydi>& liste) -> Durum {
        // A cleared scale stays listed with a count of 0, because a clear removes only its product
        // rows.
        auto s = vt.hazirla(
            "SELECT t.terazi, (SELECT count(*) FROM aynaUrunleri u WHERE u.terazi = t.terazi), t.sonGonderim, "
            "t.sonSilme FROM aynaTeraziler t ORDER BY t.terazi");
        if (!s) return hataDon(s.error());
        return herSatir(*s, [&](const Ifade& i) {
          model::TeraziKaydi t;
          t.terazi = i.metin(0);
          t.urunSayisi = i.tamsayi(1);
          if (auto z = i.tamsayiYaDaBos(2)) t.sonGonderim = zaman(*z);
          if (auto z = i.tamsayiYaDaBos(3)) t.sonSilme = zaman(*z);
          liste.push_back(std::move(t));
        });
      },
      std::move(bildir));
}

void TeraziAynasi::urunler(std::string ip, int port, model::KayitFiltresi filtre,
                           model::Bildirim<std::optional<std::vector<model::KayitliUrun>>> bildir) {
  depodanSor<std::optional<std::vector<model::KayitliUrun>>>(
      depo_, false,
      [terazi = aynaTeraziAdi(ip, port), filtre = std::move(filtre)](
          Vt& vt, std::optional<std::vector<model::KayitliUrun>>& sonuc) -> Durum {
        auto var = vt.hazirla("SELECT 1 FROM aynaTeraziler WHERE terazi = ?1");
        if (!var) return hataDon(var.error());
        var->bagla(1, terazi);
        auto r = var->adim();
        if (!r) return hataDon(r.error());
        // Leaves sonuc without a value, which tells a scale never recorded from a known one with
        // no products, whose answer is an empty list.
        if (!*r) return {};
        (void)var->calistir();
        // PLU numbers are digits as a rule: shorter ones first reads as their order.
        auto s = vt.hazirla(filtre.pluNo
                                ? "SELECT alanlar, zaman, isNo FROM aynaUrunleri WHERE terazi = ?1 AND pluNo = ?2"
                                : "SELECT alanlar, zaman, isNo FROM aynaUrunleri WHERE terazi = ?1 "
                                  "ORDER BY length(pluNo), pluNo LIMIT ?2");
        if (!s) return hataDon(s.error());
        s->bagla(1, terazi);
        if (filtre.pluNo) {
          // The second parameter is the PLU number here and the row limit otherwise; scale and
          // number form the primary key, so this query needs no limit.
          s->bagla(2, *filtre.pluNo);
        } else {
          s->bagla(2, static_cast<std::int64_t>(filtre.limit));
        }
        sonuc.emplace();
        return herSatir(*s, [&](const Ifade& i) {
          model::KayitliUrun u;
          u.alanlarJson = i.metin(0);
          u.teslimZamani = zaman(i.tamsayi(1));
          if (auto no = i.tamsayiYaDaBos(2)) u.isNo = isNoMetni(*no);
          sonuc->push_back(std::move(u));
        });
      },
      std::move(bildir));
}

void TeraziAynasi::unut(std::string ip, int port, model::Bildirim<bool> bildir) {
  const std::string terazi = aynaTeraziAdi(ip, port);
  // A write opens the store and creates its file when there is none, so forgetting a scale must
  // not get that far.
  if (!depo_.acikMi()) return bildir(false);  // no store was made: nothing is recorded
  depodanSor<bool>(
      depo_, true,
      [this, terazi](Vt& vt, bool& vardi) -> Durum {
        if (auto b = teraziyiBosalt(vt, terazi); !b) return b;
        if (auto b = yurut(vt, "DELETE FROM aynaTeraziler WHERE terazi = ?1", [&](Ifade& s) { s.bagla(1, terazi); });
            !b)
          return b;
        // Has to follow the aynaTeraziler delete directly, since the answer is whether that
        // statement removed the scale's row.
        vardi = vt.degisen() > 0;
        return {};
      },
      // Empty, and so up to date, once it has committed.
      model::Bildirim<bool>([this, terazi, bildir = std::move(bildir)](Sonuclu<bool> r) {
        if (r) yazildi(terazi);
        bildir(std::move(r));
      }));
}

}  // namespace varnik::teslim
