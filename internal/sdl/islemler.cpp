// The three scale operations. Each takes opMu for its whole run, prepares a file for the
// library, runs one task and removes the file before it returns (or, when the system
// does not let it go yet, remembers it in kalanDosyalar).

#include "internal/ortak/log.hpp"
#include "internal/sdl/bilgi_dosyasi.hpp"
#include "internal/sdl/client.hpp"
#include "internal/sdl/gecici_dosya.hpp"

namespace varnik::sdl {

Sonuclu<model::Sonuc> Client::UrunGonder(const Baglam& ctx, const std::string& ip, int port,
                                         const model::UrunListesi& urunler) {
  std::lock_guard op(opMu);
  if (urunler.empty()) return model::Sonuc{false, "Gönderilecek ürün listesi boş.", 0};
  kalanDosyalar.yenidenDene();

  bool veriReddi = false;
  auto paket = paketOlustur(urunler, veriReddi);
  if (!paket) return model::Sonuc{false, paket.error().metin(), 0, veriReddi};
  const DosyaSilici dosya(*paket, &kalanDosyalar);

  auto sonuc = bekle(ctx, dwlPLU, *paket, ip, port);
  if (!sonuc) return hataDon(std::move(sonuc.error()));
  if (sonuc->basarili) return model::Sonuc{true, {}, static_cast<std::int32_t>(urunler.size())};
  loglaf("gönderim başarısız {}:{}: {}", ip, port, sonuc->hata);
  return model::Sonuc{false, std::move(sonuc->hata), 0};
}

Sonuclu<model::Bilgi> Client::BilgiAl(const Baglam& ctx, const std::string& ip, int port) {
  std::lock_guard op(opMu);
  kalanDosyalar.yenidenDene();
  auto yol = geciciDosyaOlustur("VARNIK_ERP_INF_");
  if (!yol) return hataDon(std::move(yol.error()));
  // The task is given a path where no file exists; the library writes the answer there.
  dosyaSil(*yol);
  const DosyaSilici dosya(*yol, &kalanDosyalar);

  auto sonuc = bekle(ctx, uplINF, *yol, ip, port);
  if (!sonuc) return hataDon(std::move(sonuc.error()));
  if (!sonuc->basarili) return model::Bilgi{false, std::move(sonuc->hata), {}, {}};

  const auto boyut = dosyaBoyutu(*yol);
  if (!boyut || *boyut == 0) return model::Bilgi{false, "Terazi yanıt vermedi.", {}, {}};
  auto metin = okuBilgiDosyasi(*yol);
  if (!metin) return hataDon(std::move(metin.error()));
  return model::Bilgi{true, {}, std::move(metin->ozet), std::move(metin->ham)};
}

Sonuclu<model::Sonuc> Client::TumunuSil(const Baglam& ctx, const std::string& ip, int port) {
  std::lock_guard op(opMu);
  kalanDosyalar.yenidenDene();
  auto yol = geciciDosyaOlustur("VARNIK_ERP_CLR_");
  if (!yol) return hataDon(std::move(yol.error()));
  const DosyaSilici dosya(*yol, &kalanDosyalar);

  auto sonuc = bekle(ctx, clrPLU, *yol, ip, port);
  if (!sonuc) return hataDon(std::move(sonuc.error()));
  if (sonuc->basarili) return model::Sonuc{true, {}, 0};
  return model::Sonuc{false, std::move(sonuc->hata), 0};
}

}  // namespace varnik::sdl
