#include "internal/api/durum_sayfasi.hpp"

namespace varnik::api {
namespace {

// Every text from the bridge reaches the page through textContent, never as markup, so a
// scale's message cannot inject anything.
constexpr const char* kSayfa = R"varnik(<!doctype html>
<html lang="tr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Varnik terazi köprüsü</title>
<link rel="icon" href="data:,">
<style>
  :root { --iyi: #17692f; --kotu: #a4161a; --uyari: #8a5200; --cizgi: #d8dce3; }
  * { box-sizing: border-box; }
  body { margin: 0; background: #f3f4f6; color: #1d2330;
         font: 15px/1.45 "Segoe UI", system-ui, -apple-system, Roboto, Arial, sans-serif; }
  header { background: #1f3b5a; color: #fff; padding: 14px 24px; }
  header h1 { margin: 0; font-size: 22px; font-weight: 600; }
  header p { margin: 2px 0 0; font-size: 14px; opacity: .85; }
  main { max-width: 1120px; margin: 0 auto; padding: 16px 24px 32px; }
  section { background: #fff; border: 1px solid var(--cizgi); border-radius: 8px; padding: 14px 18px; margin-bottom: 16px; }
  h2 { font-size: 17px; margin: 0 0 10px; }
  dl { display: grid; grid-template-columns: max-content 1fr; gap: 4px 18px; margin: 0; }
  dt { color: #5a6474; }
  dd { margin: 0; overflow-wrap: anywhere; }
  .sayilar { display: flex; flex-wrap: wrap; gap: 12px; }
  .sayi { flex: 1; min-width: 130px; background: #eef1f5; border-radius: 6px; padding: 10px; text-align: center; }
  .sayi b { display: block; font-size: 28px; }
  .iyi { color: var(--iyi); } .kotu { color: var(--kotu); } .uyari { color: var(--uyari); }
  .rozet { display: inline-block; padding: 1px 9px; border-radius: 10px; font-weight: 600; white-space: nowrap; }
  .rozet.iyi { background: #dcf2e2; } .rozet.kotu { background: #fadcdc; } .rozet.uyari { background: #fbecd0; }
  table { width: 100%; border-collapse: collapse; font-size: 14px; }
  th, td { text-align: left; padding: 6px 8px; border-bottom: 1px solid #e4e7ec; vertical-align: top; }
  th { background: #f0f2f5; font-weight: 600; }
  td.sayisal { text-align: right; white-space: nowrap; }
  td.mesaj { overflow-wrap: anywhere; }
  form { display: flex; flex-wrap: wrap; gap: 10px 16px; align-items: end; }
  label { display: flex; flex-direction: column; font-size: 14px; color: #5a6474; }
  input { font: inherit; padding: 5px 8px; border: 1px solid #b8bfca; border-radius: 5px; min-width: 180px; }
  button { font: inherit; padding: 6px 16px; border: 0; border-radius: 5px; background: #1f5f9a; color: #fff; cursor: pointer; }
  button:disabled { background: #8aa4bd; cursor: default; }
  #bilgi-sonucu { margin: 12px 0 0; min-height: 1.45em; font-weight: 600; overflow-wrap: anywhere; }
  #baglanti { display: none; background: #fadcdc; color: var(--kotu); border-color: #e7a7a7; font-weight: 600; }
</style>
</head>
<body>
<header>
  <h1>Varnik terazi köprüsü</h1>
  <p id="guncelleme">Durum okunuyor…</p>
</header>
<main>
  <section id="baglanti">Köprüye ulaşılamıyor. Program çalışıyor mu? Sayfa birkaç saniyede bir yeniden dener.</section>
  <section>
    <h2>Köprü</h2>
    <dl>
      <dt>Terazi kütüphanesi</dt><dd id="kutuphane-yol">–</dd>
      <dt>Kütüphane sürümü</dt><dd id="kutuphane-surum">–</dd>
      <dt>İletişim servisi</dt><dd id="ajan">–</dd>
      <dt>Kod sayfası</dt><dd id="kod-sayfasi">–</dd>
      <dt>Program sürümü</dt><dd id="surum">–</dd>
      <dt>Başlangıç</dt><dd id="baslangic">–</dd>
      <dt>Çalışma süresi</dt><dd id="calisma-suresi">–</dd>
    </dl>
  </section>
  <section>
    <h2>Başlangıçtan beri terazi işlemleri</h2>
    <div class="sayilar">
      <div class="sayi"><b id="toplam">–</b>Toplam</div>
      <div class="sayi iyi"><b id="basarili">–</b>Başarılı</div>
      <div class="sayi kotu"><b id="basarisiz">–</b>Terazi hatası</div>
      <div class="sayi uyari"><b id="hazir-degil">–</b>Servis hazır değil</div>
      <div class="sayi"><b id="bekleyen">–</b>Sırada ya da sürüyor</div>
    </div>
  </section>
  <section>
    <h2>Son işlemler</h2>
    <table>
      <thead><tr><th>Zaman</th><th>İşlem</th><th>Terazi</th><th>Ürün</th><th>Sonuç</th><th>Süre</th><th>Mesaj</th></tr></thead>
      <tbody id="son-islemler"><tr><td colspan="7">Henüz işlem yok.</td></tr></tbody>
    </table>
  </section>
  <section>
    <h2>Terazi bilgisini oku</h2>
    <form id="bilgi-formu" action="/v1/terazi/bilgi" method="get">
      <label>IP adresi <input name="ip" required placeholder="192.168.1.10" autocomplete="off"></label>
      <label>Port <input name="port" value="4001" inputmode="numeric" autocomplete="off"></label>
      <button type="submit">Bilgiyi oku</button>
    </form>
    <p id="bilgi-sonucu" role="status"></p>
  </section>
</main>
<script>
"use strict";
const YENILEME_MS = 3000;
const ISLEMLER = { urunGonder: "Ürün gönderme", bilgiAl: "Bilgi okuma", tumunuSil: "Tümünü silme" };
const AJAN = {
  calisiyor: ["Çalışıyor", "iyi"],
  olusturuldu: ["Oluşturuldu, çalışmıyor (sonraki işlemde yeniden başlatılır)", "uyari"],
  yok: ["Yok (ilk işlemde başlatılır)", "kotu"],
};
function sonucYazisi(durum) {
  if (durum === 200) return ["Başarılı", "iyi"];
  if (durum === 502) return ["Terazi hatası", "kotu"];
  if (durum === 503) return ["Servis hazır değil", "uyari"];
  return ["Durum " + durum, "uyari"];
}
const $ = (id) => document.getElementById(id);
function yaz(id, metin) { $(id).textContent = metin; }
function rozet(metin, sinif) {
  const s = document.createElement("span");
  s.className = "rozet " + sinif;
  s.textContent = metin;
  return s;
}
// The bridge's own local time, as it wrote it: "2026-12-19T10:45:00+03:00".
function zamanYazisi(z) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}:\d{2}:\d{2})/.exec(z || "");
  return m ? m[3] + "." + m[2] + "." + m[1] + " " + m[4] : (z || "");
}
function sureYazisi(ms) {
  return ms < 1000 ? ms + " ms" : (ms / 1000).toLocaleString("tr-TR", { maximumFractionDigits: 1 }) + " sn";
}
function calismaYazisi(sn) {
  const g = Math.floor(sn / 86400), s = Math.floor(sn % 86400 / 3600), d = Math.floor(sn % 3600 / 60);
  const parcalar = [];
  if (g) parcalar.push(g + " gün");
  if (g || s) parcalar.push(s + " saat");
  parcalar.push(d + " dakika");
  return parcalar.join(" ");
}
function hucre(satir, metin, sinif) {
  const td = satir.insertCell();
  if (metin instanceof Node) td.appendChild(metin); else td.textContent = metin;
  if (sinif) td.className = sinif;
}
function goster(d) {
  yaz("kutuphane-yol", d.kutuphane.yol || "–");
  yaz("kutuphane-surum", d.kutuphane.surum || "dosyada sürüm bilgisi yok");
  const [ajanMetni, ajanSinifi] = AJAN[d.ajan] || [d.ajan, "uyari"];
  $("ajan").replaceChildren(rozet(ajanMetni, ajanSinifi));
  yaz("kod-sayfasi", d.kodSayfasi);
  yaz("surum", d.surum);
  yaz("baslangic", zamanYazisi(d.baslangic));
  yaz("calisma-suresi", calismaYazisi(d.calismaSuresiSn));
  yaz("toplam", d.islemler.toplam);
  yaz("basarili", d.islemler.basarili);
  yaz("basarisiz", d.islemler.basarisiz);
  yaz("hazir-degil", d.islemler.hazirDegil);
  yaz("bekleyen", d.bekleyen);
  const govde = $("son-islemler");
  govde.replaceChildren();
  if (d.sonIslemler.length === 0) {
    const td = govde.insertRow().insertCell();
    td.colSpan = 7;
    td.textContent = "Henüz işlem yok.";
  }
  for (const i of d.sonIslemler) {
    const satir = govde.insertRow();
    const [sonucMetni, sonucSinifi] = sonucYazisi(i.durum);
    hucre(satir, zamanYazisi(i.zaman));
    hucre(satir, ISLEMLER[i.islem] || i.islem);
    hucre(satir, i.terazi);
    hucre(satir, i.urunSayisi === undefined ? "–" : String(i.urunSayisi), "sayisal");
    hucre(satir, rozet(sonucMetni, sonucSinifi));
    hucre(satir, sureYazisi(i.sureMs), "sayisal");
    hucre(satir, i.mesaj, "mesaj");
  }
}
async function yenile() {
  try {
    const y = await fetch("/v1/durum", { cache: "no-store" });
    if (!y.ok) throw new Error("durum " + y.status);
    goster(await y.json());
    $("baglanti").style.display = "none";
    yaz("guncelleme", "Son güncelleme: " + new Date().toLocaleTimeString("tr-TR") +
        " · sayfa " + YENILEME_MS / 1000 + " saniyede bir kendini yeniler");
  } catch (e) {
    $("baglanti").style.display = "block";
  } finally {
    setTimeout(yenile, YENILEME_MS);
  }
}
$("bilgi-formu").addEventListener("submit", async (olay) => {
  olay.preventDefault();
  const form = olay.currentTarget;
  const dugme = form.querySelector("button");
  const sonuc = $("bilgi-sonucu");
  sonuc.className = "";
  sonuc.textContent = "Terazi okunuyor… (yanıt vermeyen bir terazi bir dakikadan uzun sürebilir)";
  dugme.disabled = true;
  try {
    const y = await fetch("/v1/terazi/bilgi?" + new URLSearchParams(new FormData(form)), { cache: "no-store" });
    const j = await y.json();
    sonuc.className = j.basarili ? "iyi" : "kotu";
    sonuc.textContent = j.basarili ? j.ozet : (j.hataMesaji || "terazi işlemi başarısız");
  } catch (e) {
    sonuc.className = "kotu";
    sonuc.textContent = "Köprüye ulaşılamadı.";
  } finally {
    dugme.disabled = false;
    yenile.hemen();
  }
});
// A form answer shows up in the table at once rather than at the next turn.
yenile.hemen = () => { fetch("/v1/durum", { cache: "no-store" }).then((y) => y.ok ? y.json() : null).then((d) => d && goster(d)).catch(() => {}); };
yenile();
</script>
</body>
</html>
)varnik";

}  // namespace

http::HttpYanit durumSayfasi() {
  http::HttpYanit y;
  y.durum = 200;
  y.basliklar.push_back({"Content-Type", kHtmlTuru});
  y.basliklar.push_back({"X-Content-Type-Options", "nosniff"});
  // Nothing but the page's own script and style, requests only to the bridge, and no
  // framing by another site's page.
  y.basliklar.push_back({"Content-Security-Policy",
                         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                         "img-src data:; connect-src 'self'; form-action 'self'; base-uri 'none'; "
                         "frame-ancestors 'none'"});
  y.basliklar.push_back({"Cache-Control", "no-store"});
  y.govde = kSayfa;
  return y;
}

}  // namespace varnik::api
