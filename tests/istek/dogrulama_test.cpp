#include "internal/istek/dogrulama.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace varnik::istek {
namespace {

constexpr const char* kPortMesaji = "port 1 ile 65535 arasında olmalı";
constexpr const char* kIPv4Mesaji = "geçerli bir IPv4 adresi gerekli";

TEST(PortCoz, Tablo) {
  const struct {
    std::int32_t port;
    std::optional<int> beklenen;
  } durumlar[] = {
      {0, 4001},
      {1, 1},
      {80, 80},
      {65535, 65535},
      {65536, std::nullopt},
      {-1, std::nullopt},
      {std::numeric_limits<std::int32_t>::min(), std::nullopt},
      {std::numeric_limits<std::int32_t>::max(), std::nullopt},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.port);
    const auto sonuc = portCoz(d.port);
    if (d.beklenen) {
      ASSERT_TRUE(sonuc.has_value());
      EXPECT_EQ(*sonuc, *d.beklenen);
    } else {
      ASSERT_FALSE(sonuc.has_value());
      EXPECT_EQ(sonuc.error().metin(), kPortMesaji);
    }
  }
}

TEST(PortMetin, Tablo) {
  const struct {
    std::string metin;
    std::optional<int> beklenen;
  } durumlar[] = {
      {"", 4001},
      {"   ", 4001},
      {"0", 4001},
      {"-0", 4001},
      {"+0", 4001},
      {"80", 80},
      {"+80", 80},
      {" 80\t", 80},
      {"\xE3\x80\x80" "80", 80},  // IDEOGRAPHIC SPACE is trimmed too
      {"00080", 80},
      {"65535", 65535},
      {"65536", std::nullopt},
      {"-1", std::nullopt},
      {"2147483647", std::nullopt},
      {"2147483648", std::nullopt},  // not even a 32-bit integer
      {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt},
      {"80a", std::nullopt},
      {"8 0", std::nullopt},
      {"80.0", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-80", std::nullopt},
      {"-+80", std::nullopt},
      {"++80", std::nullopt},
      {"0x50", std::nullopt},
      {"\xD9\xA8\xD9\xA0", std::nullopt},  // Arabic-Indic digits are not decimal digits here
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.metin);
    const auto sonuc = portMetin(d.metin);
    if (d.beklenen) {
      ASSERT_TRUE(sonuc.has_value()) << sonuc.error().metin();
      EXPECT_EQ(*sonuc, *d.beklenen);
    } else {
      ASSERT_FALSE(sonuc.has_value()) << *sonuc;
      EXPECT_EQ(sonuc.error().metin(), kPortMesaji);
    }
  }
}

// Only parsing: no connection is made to any of these addresses.
TEST(Adres, Tablo) {
  const struct {
    std::string ip;
    std::string beklenen;  // the dotted address, or the error text
  } durumlar[] = {
      {"192.168.1.10", "192.168.1.10"},
      {"  192.168.1.10\t", "192.168.1.10"},
      {"\xC2\xA0" "127.0.0.1\xE2\x80\xA8", "127.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"::ffff:192.168.1.10", "192.168.1.10"},
      {"::ffff:c0a8:10a", "192.168.1.10"},
      {"::FFFF:C0A8:010A", "192.168.1.10"},
      {"0:0:0:0:0:ffff:c0a8:10a", "192.168.1.10"},
      {"0000:0000:0000:0000:0000:ffff:192.168.1.10", "192.168.1.10"},
      {"0::ffff:127.0.0.1", "127.0.0.1"},
      {"::0:ffff:7f00:1", "127.0.0.1"},
      {"0:0:0:0:0:ffff::", "0.0.0.0"},
      {"", "ip zorunlu"},
      {" \t\r\n", "ip zorunlu"},
      {"192.168.001.010", kIPv4Mesaji},
      {"01.2.3.4", kIPv4Mesaji},
      {"256.1.1.1", kIPv4Mesaji},
      {"1.2.3", kIPv4Mesaji},
      {"1.2.3.4.5", kIPv4Mesaji},
      {"1..2.3", kIPv4Mesaji},
      {"1.2.3.", kIPv4Mesaji},
      {".1.2.3", kIPv4Mesaji},
      {"1.2.3.4 x", kIPv4Mesaji},
      {"+1.2.3.4", kIPv4Mesaji},
      {"1.2.3.-4", kIPv4Mesaji},
      {"1234.1.1.1", kIPv4Mesaji},
      {"a.b.c.d", kIPv4Mesaji},
      {"localhost", kIPv4Mesaji},
      {"\xEF\xBC\x91.2.3.4", kIPv4Mesaji},  // FULLWIDTH DIGIT ONE
      {std::string("1.2.3.4\0", 8), kIPv4Mesaji},
      {"::1", kIPv4Mesaji},
      {"::", kIPv4Mesaji},
      {"fe80::1", kIPv4Mesaji},
      {"::1.2.3.4", kIPv4Mesaji},         // IPv4-compatible, not mapped
      {"::ffff:0:1.2.3.4", kIPv4Mesaji},  // IPv4-translated, not mapped
      {"::ffff:192.168.1.10%eth0", kIPv4Mesaji},
      {"::ffff:c0a8:10a%1", kIPv4Mesaji},
      {"[::ffff:192.168.1.10]", kIPv4Mesaji},
      {"::ffff:192.168.01.10", kIPv4Mesaji},
      {"::ffff:1.2.3.4:5", kIPv4Mesaji},
      {":::ffff:1.2.3.4", kIPv4Mesaji},
      {":ffff:1.2.3.4", kIPv4Mesaji},
      {"::ffff::1.2.3.4", kIPv4Mesaji},
      {"::ffff:c0a8:10a:", kIPv4Mesaji},
      {"::ffff:c0a8:10a0a", kIPv4Mesaji},
      {"0:0:0:0:0:ffff:c0a8", kIPv4Mesaji},
      {"0:0:0:0:0:0:ffff:c0a8:10a", kIPv4Mesaji},
      {"0:0:0:0:0:ffff:c0a8:10a::", kIPv4Mesaji},  // "::" standing for no group at all
      {"0:0:0:0:0:ffff::1.2.3.4", kIPv4Mesaji},
      {"0:0:0:0:0:0:ffff:1.2.3.4", kIPv4Mesaji},
      {"::ffff:g0a8:10a", kIPv4Mesaji},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ip);
    const auto sonuc = adres(d.ip, 0);
    if (sonuc) {
      EXPECT_EQ(sonuc->ip, d.beklenen);
      EXPECT_EQ(sonuc->port, 4001);
    } else {
      EXPECT_EQ(sonuc.error().metin(), d.beklenen);
    }
  }
}

TEST(Adres, AdresPorttanOnceSinanir) {
  const auto ikisiYanlis = adres("192.168.001.010", 70000);
  ASSERT_FALSE(ikisiYanlis.has_value());
  EXPECT_EQ(ikisiYanlis.error().metin(), kIPv4Mesaji);

  const auto bosVePortYanlis = adres("", -1);
  ASSERT_FALSE(bosVePortYanlis.has_value());
  EXPECT_EQ(bosVePortYanlis.error().metin(), "ip zorunlu");

  const auto portYanlis = adres("127.0.0.1", 65536);
  ASSERT_FALSE(portYanlis.has_value());
  EXPECT_EQ(portYanlis.error().metin(), kPortMesaji);

  const auto tamam = adres("127.0.0.1", 65535);
  ASSERT_TRUE(tamam.has_value());
  EXPECT_EQ(tamam->port, 65535);
}

urunIstek urunOrnegi() {
  urunIstek u;
  u.PluNo = "  A1\t";
  u.IndeksNo = " 77 ";
  u.Barkod = " 869 ";
  u.Ad = "  Beyaz Peynir <1kg> & co ";
  u.Fiyat = "12.5";
  u.GrupNo = 0;
  u.RafOmruGun = -5;
  return u;
}

TEST(HazirlaUrun, AlanlarKurallaraGoreKurulur) {
  const auto urun = hazirlaUrun(urunOrnegi());
  ASSERT_TRUE(urun.has_value());
  EXPECT_EQ(urun->PluNo, "A1");
  EXPECT_EQ(urun->IndeksNo, "77");
  EXPECT_EQ(urun->Barkod, " 869 ");
  EXPECT_EQ(urun->Ad, "  Beyaz Peynir <1kg> & co ");
  EXPECT_EQ(urun->Fiyat, "12.50");
  EXPECT_EQ(urun->BirimNo, 3);
  EXPECT_EQ(urun->GrupNo, 0);
  EXPECT_FALSE(urun->EtiketFormatNo.has_value());
  EXPECT_FALSE(urun->BarkodFormatNo.has_value());
  EXPECT_EQ(urun->EtiketFlag, "27");
  EXPECT_EQ(urun->RafOmruGun, -5);
}

TEST(HazirlaUrun, BirimVeEtiketBayragi) {
  const struct {
    std::int32_t birim;
    std::string bayrak;
    std::int32_t beklenenBirim;
    std::string beklenenBayrak;
  } durumlar[] = {
      {0, "", 3, "27"},
      {3, "", 3, "27"},
      {1, "", 1, "28"},
      {-2, "", -2, "28"},
      {0, " \t ", 3, "27"},
      {1, "\xC2\xA0", 1, "28"},
      {1, " 05 ", 1, "05"},
      {0, "28", 3, "28"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(testing::Message() << d.birim << " '" << d.bayrak << "'");
    urunIstek u = urunOrnegi();
    u.BirimNo = d.birim;
    u.EtiketFlag = d.bayrak;
    const auto urun = hazirlaUrun(u);
    ASSERT_TRUE(urun.has_value());
    EXPECT_EQ(urun->BirimNo, d.beklenenBirim);
    EXPECT_EQ(urun->EtiketFlag, d.beklenenBayrak);
  }
}

TEST(HazirlaUrun, BicimNumaralariSifirIleYokuAyirir) {
  urunIstek u = urunOrnegi();
  u.EtiketFormatNo = 0;
  u.BarkodFormatNo = 7;
  const auto urun = hazirlaUrun(u);
  ASSERT_TRUE(urun.has_value());
  ASSERT_TRUE(urun->EtiketFormatNo.has_value());
  EXPECT_EQ(*urun->EtiketFormatNo, 0);
  ASSERT_TRUE(urun->BarkodFormatNo.has_value());
  EXPECT_EQ(*urun->BarkodFormatNo, 7);
}

TEST(HazirlaUrun, Hatalar) {
  urunIstek bosPlu = urunOrnegi();
  bosPlu.PluNo = " \xE2\x80\x83 ";  // EM SPACE only
  bosPlu.Fiyat = "1e400";           // the PLU number is tested first
  const auto plu = hazirlaUrun(bosPlu);
  ASSERT_FALSE(plu.has_value());
  EXPECT_EQ(plu.error().metin(), "pluNo zorunlu");

  urunIstek buyukFiyat = urunOrnegi();
  buyukFiyat.Fiyat = "1e400";
  const auto fiyat = hazirlaUrun(buyukFiyat);
  ASSERT_FALSE(fiyat.has_value());
  EXPECT_EQ(fiyat.error().metin(), "fiyat geçersiz");

  urunIstek fiyatsiz = urunOrnegi();
  fiyatsiz.Fiyat.clear();
  const auto sifir = hazirlaUrun(fiyatsiz);
  ASSERT_TRUE(sifir.has_value());
  EXPECT_EQ(sifir->Fiyat, "0.00");
}

TEST(UrunHazirlayici, HazirlaUrunIleAyniKaydiKurar) {
  // The decoder hands every element over in one record that it then reuses for the next,
  // so what goes into the list must be the rules' result copied out of the request: never
  // an untrimmed text, nor a view of a buffer that has since been written again.
  const auto alanlari = [](const model::Urun& u) {
    return std::tuple(u.PluNo, u.IndeksNo, u.Barkod, u.Ad, u.Fiyat, u.BirimNo, u.GrupNo, u.EtiketFormatNo,
                      u.BarkodFormatNo, u.EtiketFlag, u.RafOmruGun);
  };
  urunIstek kirpilmamis = urunOrnegi();
  kirpilmamis.EtiketFlag = " 28 ";
  kirpilmamis.EtiketFormatNo = 0;
  urunIstek uzunVeTemiz = urunOrnegi();
  uzunVeTemiz.PluNo = std::string(40, '7');
  uzunVeTemiz.IndeksNo = std::string(40, '8');
  uzunVeTemiz.EtiketFlag = std::string(20, '9');
  uzunVeTemiz.Ad = std::string(64, 'x');
  uzunVeTemiz.Fiyat = "1234567890.125";
  uzunVeTemiz.BirimNo = 1;
  uzunVeTemiz.BarkodFormatNo = 4;
  urunIstek bosBayrak = urunOrnegi();
  bosBayrak.IndeksNo = "   ";
  const std::vector<urunIstek> istekler = {urunOrnegi(), kirpilmamis, uzunVeTemiz, bosBayrak};

  UrunHazirlayici h;
  h.yeniListe();
  urunIstek ortak;
  for (const urunIstek& istek : istekler) {
    ortak = istek;
    h.ekle(std::move(ortak));
    // What the decoder does before it reads the next element into the same buffers.
    for (std::string* m : {&ortak.PluNo, &ortak.IndeksNo, &ortak.Barkod, &ortak.Ad, &ortak.Fiyat, &ortak.EtiketFlag})
      std::fill(m->begin(), m->end(), '#');
  }
  ASSERT_FALSE(h.hata().has_value());
  const auto hazirlanan = std::move(h).urunler().urunler();
  ASSERT_EQ(hazirlanan.size(), istekler.size());
  for (std::size_t i = 0; i < istekler.size(); ++i) {
    SCOPED_TRACE(istekler[i].PluNo);
    const auto tek = hazirlaUrun(istekler[i]);
    ASSERT_TRUE(tek.has_value());
    EXPECT_EQ(alanlari(hazirlanan[i]), alanlari(*tek));
  }
}

TEST(UrunHazirlayici, IlkHatadanSonraHicbirUrunTutulmaz) {
  urunIstek bosPlu = urunOrnegi();
  bosPlu.PluNo = " ";
  urunIstek buyukFiyat = urunOrnegi();
  buyukFiyat.Fiyat = "1e400";

  UrunHazirlayici h;
  h.yeniListe();
  h.ekle(urunOrnegi());
  h.ekle(urunIstek(buyukFiyat));
  // Neither a later failure nor a good product changes anything any more.
  h.ekle(urunIstek(bosPlu));
  h.ekle(urunOrnegi());
  EXPECT_EQ(h.sayi(), 4u);
  ASSERT_TRUE(h.hata().has_value());
  EXPECT_EQ(h.hata()->metin(), "urunler[1]: fiyat geçersiz");
  EXPECT_TRUE(UrunHazirlayici(h).urunler().empty());

  // A new list forgets the failure and the count.
  h.yeniListe();
  EXPECT_EQ(h.sayi(), 0u);
  EXPECT_FALSE(h.hata().has_value());
  h.ekle(urunOrnegi());
  h.ekle(urunIstek{});
  EXPECT_EQ(h.sayi(), 2u);
  ASSERT_TRUE(h.hata().has_value());
  EXPECT_EQ(h.hata()->metin(), "urunler[1]: pluNo zorunlu");
}

TEST(UrunHazirlayici, UrunleriSirasiylaHazirlar) {
  UrunHazirlayici h;
  h.yeniListe();
  for (const char* plu : {" 1", "2 ", "3"}) {
    urunIstek u = urunOrnegi();
    u.PluNo = plu;
    h.ekle(std::move(u));
  }
  EXPECT_EQ(h.sayi(), 3u);
  EXPECT_FALSE(h.hata().has_value());
  const auto urunler = std::move(h).urunler().urunler();
  ASSERT_EQ(urunler.size(), 3u);
  EXPECT_EQ(urunler[0].PluNo, "1");
  EXPECT_EQ(urunler[1].PluNo, "2");
  EXPECT_EQ(urunler[2].PluNo, "3");
  EXPECT_EQ(urunler[2].Fiyat, "12.50");
}

}  // namespace
}  // namespace varnik::istek
