#include "internal/model/urun_listesi.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace varnik::model {
namespace {

bool ayni(const Urun& a, const Urun& b) {
  return a.PluNo == b.PluNo && a.IndeksNo == b.IndeksNo && a.Barkod == b.Barkod && a.Ad == b.Ad &&
         a.Fiyat == b.Fiyat && a.BirimNo == b.BirimNo && a.GrupNo == b.GrupNo &&
         a.EtiketFormatNo == b.EtiketFormatNo && a.BarkodFormatNo == b.BarkodFormatNo &&
         a.EtiketFlag == b.EtiketFlag && a.RafOmruGun == b.RafOmruGun;
}

Urun pluIle(std::string plu) {
  Urun u;
  u.PluNo = std::move(plu);
  return u;
}

// Every product read back in order and equal to what went in.
void ayniSirada(const UrunListesi& liste, const std::vector<Urun>& beklenen) {
  ASSERT_EQ(liste.size(), beklenen.size());
  std::size_t i = 0;
  for (const UrunGorunumu& g : liste) {
    ASSERT_LT(i, beklenen.size());
    EXPECT_TRUE(ayni(g.urun(), beklenen[i])) << "ürün " << i << ": " << g.PluNo;
    ++i;
  }
  EXPECT_EQ(i, beklenen.size());
}

TEST(UrunListesi, AlanlarOlduguGibiGeriOkunur) {
  constexpr auto enKucuk = std::numeric_limits<std::int32_t>::min();
  constexpr auto enBuyuk = std::numeric_limits<std::int32_t>::max();
  std::vector<Urun> urunler;
  urunler.push_back(Urun{});  // every text empty, every number 0, both formats absent
  Urun dolu;
  dolu.PluNo = "100";
  dolu.IndeksNo = "7";
  dolu.Barkod = " 869 ";
  dolu.Ad = "Beyaz Peynir Şişesi";
  dolu.Fiyat = "-12.50";
  dolu.BirimNo = -1;
  dolu.GrupNo = 63;  // 63 and -64 are the last zigzag values of one byte, 64 and -65 the first of two
  dolu.EtiketFormatNo = 0;  // present 0, not absent
  dolu.BarkodFormatNo = -64;
  dolu.EtiketFlag = "31";
  dolu.RafOmruGun = 64;
  urunler.push_back(dolu);
  Urun uclar = pluIle(std::string("a\0b", 3));  // a NUL is a byte like any other here
  uclar.BirimNo = enKucuk;
  uclar.GrupNo = enBuyuk;
  uclar.EtiketFormatNo = enBuyuk;
  uclar.BarkodFormatNo = enKucuk;
  uclar.RafOmruGun = -65;
  uclar.Ad = std::string(200, 'x');  // a length of two bytes
  urunler.push_back(uclar);
  Urun yalnizBarkodFormati = pluIle("5");
  yalnizBarkodFormati.BarkodFormatNo = 0;
  urunler.push_back(yalnizBarkodFormati);

  UrunListesi liste;
  for (const Urun& u : urunler) liste.ekle(u);
  ayniSirada(liste, urunler);
  EXPECT_FALSE(liste.begin()->EtiketFormatNo.has_value());
}

// The chunk boundaries: no product, one, exactly one chunk full, and one more than that.
TEST(UrunListesi, ParcaSinirlari) {
  // A product's size, measured on the list itself; a PLU length is chosen so that a whole
  // number of products fills a chunk exactly.
  const auto boyu = [](const Urun& u) {
    UrunListesi l;
    l.ekle(u);
    return l.doluBayt();
  };
  std::size_t pluBoyu = 1;
  while (UrunListesi::kParcaBoyu % boyu(pluIle(std::string(pluBoyu, '1'))) != 0) ++pluBoyu;
  const std::size_t urunBoyu = boyu(pluIle(std::string(pluBoyu, '1')));
  const std::size_t parcaBasina = UrunListesi::kParcaBoyu / urunBoyu;
  ASSERT_GT(parcaBasina, 1u);

  const struct {
    const char* ad;
    std::size_t urun;
    std::size_t parca;
  } durumlar[] = {
      {"boş", 0, 0},
      {"bir", 1, 1},
      {"tam bir parça", parcaBasina, 1},
      {"bir parça ve bir ürün", parcaBasina + 1, 2},
      {"iki tam parça ve bir ürün", 2 * parcaBasina + 1, 3},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::vector<Urun> urunler;
    UrunListesi liste;
    for (std::size_t i = 0; i < d.urun; ++i) {
      std::string plu = std::to_string(i);
      plu.insert(0, pluBoyu - plu.size(), '0');
      urunler.push_back(pluIle(plu));
      liste.ekle(urunler.back());
    }
    EXPECT_EQ(liste.empty(), d.urun == 0);
    EXPECT_EQ(liste.parcaSayisi(), d.parca);
    EXPECT_EQ(liste.doluBayt(), d.urun * urunBoyu);
    EXPECT_EQ(liste.begin() == liste.end(), d.urun == 0);
    ayniSirada(liste, urunler);
  }
}

// A product larger than a chunk gets one of its own, and the products around it stay in
// their order.
TEST(UrunListesi, ParcadanBuyukUrun) {
  std::vector<Urun> urunler = {pluIle("1"), pluIle("2"), pluIle("3")};
  urunler[1].Ad = std::string(UrunListesi::kParcaBoyu * 2 + 3, 'A');
  const UrunListesi liste(urunler);
  EXPECT_EQ(liste.parcaSayisi(), 3u);
  ayniSirada(liste, urunler);
}

TEST(UrunListesi, KopyaVeTasimaVeTemizleme) {
  std::vector<Urun> urunler;
  for (int i = 0; i < 5000; ++i) urunler.push_back(pluIle(std::to_string(i)));
  UrunListesi liste(urunler);
  ASSERT_GT(liste.parcaSayisi(), 1u);

  const UrunListesi kopya = liste;
  UrunListesi tasinan = std::move(liste);
  ayniSirada(kopya, urunler);
  ayniSirada(tasinan, urunler);
  // The copy's views point into its own chunks, not into the original's.
  EXPECT_NE(kopya.begin()->PluNo.data(), tasinan.begin()->PluNo.data());

  tasinan.clear();
  EXPECT_TRUE(tasinan.empty());
  EXPECT_EQ(tasinan.parcaSayisi(), 0u);
  EXPECT_TRUE(tasinan.begin() == tasinan.end());
  tasinan.ekle(urunler[7]);
  ayniSirada(tasinan, {urunler[7]});
  ayniSirada(kopya, urunler);
}

TEST(UrunListesi, DuzKayitlaraDonusum) {
  const UrunListesi liste = {pluIle("1"), pluIle("2")};
  const std::vector<Urun> v = liste.urunler();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].PluNo, "1");
  EXPECT_EQ(v[1].PluNo, "2");
}

}  // namespace
}  // namespace varnik::model
