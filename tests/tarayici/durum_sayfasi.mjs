// The status page in a real browser: headless Chromium (the system's own, driven by
// playwright-core) against the real program and terazi-sim.
//
//   node tests/tarayici/durum_sayfasi.mjs --varnik build/native/bin/varnik \
//        --terazi-sim build/native/bin/terazi-sim --ekran build/native/tarayici/durum-sayfasi.png
//
// With --wine-run and --wine-onek it runs the Windows build instead, as a shop PC has it:
// varnik.exe and the SDLSYNC.dll beside it are copied to C:\Varnik of that Wine prefix and
// started from there, in a Turkish locale (code page 1254). The screenshot in docs/ is
// made this way, so that it shows an installed program rather than a build tree.
//
// It checks that the page loads with no console error and asks nothing of any other
// server, that a send made outside the browser appears in the table with its status in
// words, that the information form shows terazi-sim's summary and a validation message,
// that the scales' record (VARNIK_AYNA) lists the scale and shows what it was last sent
// for a PLU, and it writes a screenshot.

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { bosPort, jsonIstekAt, kopruBaslat } from './kopru.mjs';
import { tarayiciAc } from './tarayici.mjs';

const { values: secenek } = parseArgs({
  options: {
    varnik: { type: 'string' },
    'terazi-sim': { type: 'string' },
    ekran: { type: 'string' },
    chromium: { type: 'string' },
    'wine-run': { type: 'string' },
    'wine-onek': { type: 'string' },
  },
});
const wine = secenek['wine-run'] !== undefined;
if (!secenek.varnik || !secenek['terazi-sim'] || !secenek.ekran || wine !== (secenek['wine-onek'] !== undefined)) {
  console.error('kullanım: durum_sayfasi.mjs --varnik YOL --terazi-sim YOL --ekran PNG [--chromium YOL]\n' +
                '                          [--wine-run YOL --wine-onek KLASÖR]');
  process.exit(2);
}
// Where the bridge runs from, and what the page must say of it there.
const KURULUM = 'C:\\Varnik';
const beklenen = wine
  ? { kutuphane: `${KURULUM}\\SDLSYNC.dll`, kodSayfasi: '1254' }
  : { kutuphane: null, kodSayfasi: 'UTF-8' };

// The Windows build installed into the prefix's C:\Varnik; the prefix is made first, so
// that the bridge's start is not timed against Wine's first boot.
function wineKurulumu() {
  const onek = path.resolve(secenek['wine-onek']);
  const ortam = { ...process.env, VARNIK_WINEPREFIX: onek };
  const hazirlik = spawnSync(secenek['wine-run'], ['cmd', '/c', 'exit'], { env: ortam, stdio: 'inherit', timeout: 300_000 });
  if (hazirlik.status !== 0) throw new Error(`Wine öneki hazırlanamadı (${onek}): ${hazirlik.error ?? hazirlik.status}`);
  const klasor = path.join(onek, 'drive_c', 'Varnik');
  mkdirSync(klasor, { recursive: true });
  for (const ad of [path.basename(secenek.varnik), 'SDLSYNC.dll']) {
    copyFileSync(path.join(path.dirname(secenek.varnik), ad), path.join(klasor, ad));
  }
  return {
    varnik: `${KURULUM}\\${path.basename(secenek.varnik)}`,
    varnikOnu: [secenek['wine-run']],
    ortam: { VARNIK_WINEPREFIX: onek },
  };
}

const BEKLEME_MS = 30_000;
// The summary terazi-sim's information file gives, Turkish letters included.
const BILGI = 'INF\t0\tŞube Terazisi\t 2.1 \r\nikinci satır\r\n';
const OZET = 'Şube Terazisi | 2.1';

const denetimler = [];
function denetle(kosul, ne) {
  denetimler.push({ kosul: Boolean(kosul), ne });
  console.log(`${kosul ? 'ok  ' : 'FAIL'}  ${ne}`);
}

async function main() {
  const calisma = mkdtempSync(path.join(tmpdir(), 'varnik-tarayici-'));
  const bilgiDosyasi = path.join(calisma, 'bilgi.txt');
  writeFileSync(bilgiDosyasi, BILGI);

  let kopru = null;
  let tarayici = null;
  try {
    const calistirma = wine ? wineKurulumu() : { varnik: secenek.varnik, varnikOnu: [], ortam: {} };
    kopru = await kopruBaslat({
      varnik: calistirma.varnik,
      varnikOnu: calistirma.varnikOnu,
      teraziSim: secenek['terazi-sim'],
      teraziSimArgumanlari: ['--bilgi', bilgiDosyasi],
      ortam: { LC_ALL: 'tr_TR.UTF-8', VARNIK_AYNA: '1', ...calistirma.ortam },
    });
    const { port, simPortu } = kopru;
    const kok = `http://127.0.0.1:${port}`;

    tarayici = await tarayiciAc([], { yol: secenek.chromium });
    const sayfa = await tarayici.newPage({ viewport: { width: 1180, height: 900 }, locale: 'tr-TR' });

    const konsolHatalari = [];
    const yabanciIstekler = [];
    sayfa.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') konsolHatalari.push(m.text()); });
    sayfa.on('pageerror', (e) => konsolHatalari.push(`pageerror: ${e.message}`));
    sayfa.on('requestfailed', (r) => konsolHatalari.push(`requestfailed: ${r.url()} ${r.failure()?.errorText}`));
    sayfa.on('request', (r) => {
      if (!r.url().startsWith(`${kok}/`) && !r.url().startsWith('data:')) yabanciIstekler.push(r.url());
    });

    const yanit = await sayfa.goto(`${kok}/`, { waitUntil: 'load' });
    denetle(yanit?.status() === 200, 'sayfa 200 ile geldi');
    denetle(yanit?.headers()['content-type'] === 'text/html; charset=utf-8', 'Content-Type text/html; charset=utf-8');
    await sayfa.locator('#ajan').getByText('Çalışıyor').waitFor({ timeout: BEKLEME_MS });
    denetle(true, 'iletişim servisi "Çalışıyor" gösteriliyor');
    const kutuphane = await sayfa.locator('#kutuphane-yol').textContent();
    denetle(beklenen.kutuphane ? kutuphane === beklenen.kutuphane : kutuphane.endsWith('/SDLSYNC.dll'),
      `kütüphanenin yolu gösteriliyor (${kutuphane})`);
    const kodSayfasi = await sayfa.locator('#kod-sayfasi').textContent();
    denetle(kodSayfasi === beklenen.kodSayfasi, `kod sayfası ${beklenen.kodSayfasi} (${kodSayfasi})`);

    // A send made outside the browser appears in the table at the page's next refresh.
    const gonderim = await jsonIstekAt(port, 'POST', '/v1/terazi/urunler', JSON.stringify({
      ip: '127.0.0.1', port: simPortu,
      urunler: [{ pluNo: '101', ad: 'Şeftali Reçeli', fiyat: 12.5 }, { pluNo: '102', ad: 'Kaşar', fiyat: '7' }],
    }));
    denetle(gonderim.durum === 200, `sayfa dışından gönderim 200 (${gonderim.govde.trim()})`);
    const satir = sayfa.locator('#son-islemler tr', { hasText: 'Ürün gönderme' });
    await satir.waitFor({ timeout: BEKLEME_MS });
    const hucreler = await satir.locator('td').allTextContents();
    denetle(hucreler[2] === `127.0.0.1:${simPortu}` && hucreler[3] === '2' && hucreler[4] === 'Başarılı',
      `gönderim tabloda: ${JSON.stringify(hucreler)}`);
    const renk = await satir.locator('.rozet').evaluate((e) => getComputedStyle(e).color);
    denetle(renk === 'rgb(23, 105, 47)', `başarı yeşil yazılıyor (${renk})`);
    denetle((await sayfa.locator('#toplam').textContent()) === '1', 'toplam 1');

    // The record of what the scale confirmed: the scale with its count, and PLU 101 as it
    // was last sent, name and price as the scale received them.
    const kayitSatiri = sayfa.locator('#teraziler tr', { hasText: `127.0.0.1:${simPortu}` });
    await kayitSatiri.waitFor({ timeout: BEKLEME_MS });
    const kayitHucreleri = await kayitSatiri.locator('td').allTextContents();
    denetle(kayitHucreleri[1] === '2' && kayitHucreleri[2] !== '–',
      `terazi kaydı sayısıyla ve son gönderimiyle: ${JSON.stringify(kayitHucreleri)}`);
    await sayfa.selectOption('#plu-terazi', `127.0.0.1:${simPortu}`);
    await sayfa.fill('#plu-no', '101');
    await sayfa.click('#plu-formu button');
    await sayfa.locator('#plu-sonucu.iyi').waitFor({ timeout: BEKLEME_MS });
    const pluMetni = await sayfa.locator('#plu-sonucu').textContent();
    denetle(pluMetni.startsWith('PLU 101: Şeftali Reçeli · fiyat 12.50 · birim 3') && pluMetni.includes('eşzamanlı gönderim'),
      `PLU 101'in son gönderimi (${JSON.stringify(pluMetni)})`);

    // A scale that is not there: the failure is shown in words and in red.
    const kapaliPort = await bosPort();
    const basarisiz = await jsonIstekAt(port, 'POST', '/v1/terazi/urunler',
      JSON.stringify({ ip: '127.0.0.1', port: kapaliPort, urunler: [{ pluNo: '103', fiyat: 1 }] }));
    denetle(basarisiz.durum === 502, `kapalı teraziye gönderim 502 (${basarisiz.govde.trim()})`);
    const hataSatiri = sayfa.locator('#son-islemler tr', { hasText: `127.0.0.1:${kapaliPort}` });
    await hataSatiri.waitFor({ timeout: BEKLEME_MS });
    const hataHucreleri = await hataSatiri.locator('td').allTextContents();
    denetle(hataHucreleri[4] === 'Terazi hatası' && hataHucreleri[6] === JSON.parse(basarisiz.govde).hataMesaji,
      `başarısız gönderim tabloda mesajıyla: ${JSON.stringify(hataHucreleri)}`);
    const kirmizi = await hataSatiri.locator('.rozet').evaluate((e) => getComputedStyle(e).color);
    denetle(kirmizi === 'rgb(164, 22, 26)', `terazi hatası kırmızı yazılıyor (${kirmizi})`);

    // A send the bridge keeps for a scale that is off: it waits, shown per scale with the
    // last try's message.
    const saklanan = await jsonIstekAt(port, 'POST', '/v1/terazi/urunler',
      JSON.stringify({ ip: '127.0.0.1', port: kapaliPort, urunler: [{ pluNo: '104', fiyat: 2 }] }),
      { Prefer: 'respond-async' });
    denetle(saklanan.durum === 202, `saklanan gönderim 202 (${saklanan.govde.trim()})`);
    const teslimSatiri = sayfa.locator('#teslimler tr', { hasText: `127.0.0.1:${kapaliPort}` });
    await teslimSatiri.locator('td.mesaj', { hasText: /./ }).waitFor({ timeout: BEKLEME_MS });
    const teslimHucreleri = await teslimSatiri.locator('td').allTextContents();
    denetle(teslimHucreleri[1] === '1' && teslimHucreleri[2] !== '–' && teslimHucreleri[5] !== '',
      `bekleyen teslim terazisiyle, sayısıyla ve son mesajıyla: ${JSON.stringify(teslimHucreleri)}`);

    // The information form: terazi-sim's summary, then a validation message for a bad address.
    await sayfa.fill('input[name="ip"]', '127.0.0.1');
    await sayfa.fill('input[name="port"]', String(simPortu));
    await sayfa.click('#bilgi-formu button');
    await sayfa.locator('#bilgi-sonucu.iyi').waitFor({ timeout: BEKLEME_MS });
    const ozet = await sayfa.locator('#bilgi-sonucu').textContent();
    denetle(ozet === OZET, `bilgi formu terazinin özetini gösteriyor (${JSON.stringify(ozet)})`);
    await sayfa.locator('#son-islemler tr', { hasText: 'Bilgi okuma' }).waitFor({ timeout: BEKLEME_MS });
    denetle(true, 'bilgi okuma tabloda');

    // Chromium reports every 4xx answer to a fetch on the console; this one is wanted.
    denetle(konsolHatalari.length === 0, `konsolda hata yok ${JSON.stringify(konsolHatalari)}`);
    const hataOncesi = konsolHatalari.length;
    await sayfa.fill('input[name="ip"]', '300.1.1.1');
    await sayfa.click('#bilgi-formu button');
    await sayfa.locator('#bilgi-sonucu.kotu').waitFor({ timeout: BEKLEME_MS });
    const hata = await sayfa.locator('#bilgi-sonucu').textContent();
    denetle(hata === 'geçerli bir IPv4 adresi gerekli', `geçersiz adres hata metniyle (${JSON.stringify(hata)})`);
    const beklenenUyari = konsolHatalari.splice(hataOncesi);
    denetle(beklenenUyari.length === 1 && beklenenUyari[0].includes('400'),
      `geçersiz adresin 400'ü konsolda tek satır ${JSON.stringify(beklenenUyari)}`);

    // Refused requests, the form's own and one made outside the browser, are listed with
    // their reason, newest first.
    const ret = await jsonIstekAt(port, 'POST', '/v1/terazi/urunler', JSON.stringify({
      ip: '127.0.0.1', port: simPortu, urunler: [{ pluNo: '104', fiyat: '12,50' }],
    }));
    denetle(ret.durum === 400, `virgüllü fiyat 400 (${ret.govde.trim()})`);
    const retSatiri = sayfa.locator('#son-retler tr', { hasText: 'POST /v1/terazi/urunler' });
    await retSatiri.waitFor({ timeout: BEKLEME_MS });
    const retHucreleri = await retSatiri.locator('td').allTextContents();
    denetle(retHucreleri[2] === '127.0.0.1' && retHucreleri[3] === '400' && retHucreleri[4] === 'geçersiz istek gövdesi' &&
      retHucreleri[5] === 'urunler[0].fiyat: "12,50" bir sayı değil (ondalık ayırıcı nokta olmalı)',
      `reddedilen gönderim ayrıntısıyla tabloda: ${JSON.stringify(retHucreleri)}`);
    const retSatirlari = await sayfa.locator('#son-retler tr').allTextContents();
    denetle(retSatirlari.length === 2 && retSatirlari[1].includes('GET /v1/terazi/bilgi') &&
      retSatirlari[1].includes('geçerli bir IPv4 adresi gerekli'),
      `formun reddedilen isteği altta, sorgusuz: ${JSON.stringify(retSatirlari)}`);
    denetle(!retSatirlari[1].includes('300.1.1.1'), 'sorgu metni tabloda yok');

    // Back to the good address for the picture.
    await sayfa.fill('input[name="ip"]', '127.0.0.1');
    await sayfa.click('#bilgi-formu button');
    await sayfa.locator('#bilgi-sonucu.iyi').waitFor({ timeout: BEKLEME_MS });
    mkdirSync(path.dirname(secenek.ekran), { recursive: true });
    await sayfa.screenshot({ path: secenek.ekran, fullPage: true });
    denetle(true, `ekran görüntüsü ${secenek.ekran}`);

    // What the page asked of the bridge: reads only, never a send or a delete.
    const durum = JSON.parse((await jsonIstekAt(port, 'GET', '/v1/durum')).govde);
    const islemler = durum.sonIslemler.map((i) => i.islem);
    denetle(JSON.stringify(islemler) === JSON.stringify(['bilgiAl', 'bilgiAl', 'urunGonder', 'urunGonder']),
      `köprüdeki işlemler yalnız bizim gönderimimiz ve bilgi okumaları (${JSON.stringify(islemler)})`);

    denetle(konsolHatalari.length === 0, `sonunda da konsolda başka hata yok ${JSON.stringify(konsolHatalari)}`);
    denetle(yabanciIstekler.length === 0, `başka sunucuya istek yok ${JSON.stringify(yabanciIstekler)}`);
  } catch (e) {
    denetle(false, e.stack ?? String(e));
  } finally {
    if (tarayici) await tarayici.close();
    if (kopru) {
      const { kod, sinyal } = await kopru.kapat();
      denetle(kod === 0, `varnik SIGINT sonrası düzgün bitti (kod ${kod}, sinyal ${sinyal})`);
    }
    rmSync(calisma, { recursive: true, force: true });
  }
  const kalan = denetimler.filter((d) => !d.kosul).length;
  // A bridge that did not start has its log in the error above.
  if (kalan > 0 && kopru) console.log(`--- varnik günlüğü\n${kopru.gunluk()}---`);
  console.log(`${denetimler.length - kalan} passed, ${kalan} failed`);
  process.exitCode = kalan === 0 ? 0 : 1;
}

await main();
