// Named web origins and the access key in a real browser. A page of the named origin
// http://localhost:<p1> sends products with fetch and a JSON body (a preflighted request),
// with the key, and reads the answer; a page of http://localhost:<p2>, not named, gets a
// network error and the scale nothing. A page's speculation rules that prefetch the
// information route reach the bridge and are turned away before any task. The status page
// asks for the key and, given it, shows the operations.
//
//   node tests/tarayici/izinli_koken_test.mjs --varnik build/native/bin/varnik \
//        --terazi-sim build/native/bin/terazi-sim

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';

import { bosPort, istekAt, kopruBaslat } from './kopru.mjs';
import { tarayiciAc } from './tarayici.mjs';

const { values: secenek } = parseArgs({
  options: { varnik: { type: 'string' }, 'terazi-sim': { type: 'string' } },
});
if (!secenek.varnik || !secenek['terazi-sim']) {
  console.error('kullanım: izinli_koken_test.mjs --varnik YOL --terazi-sim YOL');
  process.exit(2);
}

const BEKLEME_MS = 30_000;
const ANAHTAR = 'tarayici-anahtari-3e9d0c17b5a2';

let kopru;
let tarayici;
const sunucular = [];
let izinliPort;
let izinsizPort;
let onYuklemePort;

// Serves `html()` at "/" on a loopback port of its own.
async function sayfaSun(html) {
  const port = await bosPort();
  const s = http.createServer((_, y) => {
    y.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    y.end(html());
  });
  await new Promise((coz) => s.listen(port, '127.0.0.1', coz));
  sunucular.push(s);
  return port;
}

// A back office's page: sends one product and leaves the outcome in window.sonuc.
const gonderenSayfa = (pluNo) => () => `<!doctype html><meta charset="utf-8"><title>arka ofis</title>
<script>
  window.sonuc = fetch(${JSON.stringify(`http://127.0.0.1:${kopru.port}/v1/terazi/urunler`)}, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: ${JSON.stringify(`Bearer ${ANAHTAR}`)} },
    body: JSON.stringify({ ip: '127.0.0.1', port: ${kopru.simPortu}, urunler: [{ pluNo: ${JSON.stringify(pluNo)}, fiyat: '4.50' }] }),
  }).then(async (y) => ({ durum: y.status, govde: await y.text() }), (e) => ({ hata: e.name }));
</script>`;

before(async () => {
  izinliPort = await bosPort();
  kopru = await kopruBaslat({
    varnik: secenek.varnik,
    teraziSim: secenek['terazi-sim'],
    ortam: { VARNIK_IZINLI_KOKENLER: `http://localhost:${izinliPort}`, VARNIK_ANAHTAR: ANAHTAR },
  });
  const izinli = http.createServer((_, y) => {
    y.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    y.end(gonderenSayfa('101')());
  });
  await new Promise((coz) => izinli.listen(izinliPort, '127.0.0.1', coz));
  sunucular.push(izinli);
  izinsizPort = await sayfaSun(gonderenSayfa('202'));
  // Same site as the bridge (an IP host, another port), so the browser prefetches it.
  onYuklemePort = await sayfaSun(() => `<!doctype html><meta charset="utf-8"><title>ön yükleme</title>
<script type="speculationrules">${JSON.stringify({
    prefetch: [{ source: 'list', urls: [`http://127.0.0.1:${kopru.port}/v1/terazi/bilgi?ip=127.0.0.1&port=${kopru.simPortu}`] }],
    prerender: [{ source: 'list', urls: [`http://127.0.0.1:${kopru.port}/v1/terazi/bilgi?ip=127.0.0.1&port=${kopru.simPortu}&p=2`] }],
  })}</script>`);
  tarayici = await tarayiciAc(['--host-resolver-rules=MAP localhost 127.0.0.1']);
});

after(async () => {
  await tarayici?.close();
  for (const s of sunucular) await new Promise((coz) => s.close(coz));
  const sonuc = await kopru?.kapat();
  if (sonuc) assert.deepEqual(sonuc, { kod: 0, sinyal: null }, 'varnik SIGINT sonrası düzgün bitmedi');
});

async function sayfadanGonder(port) {
  const baglam = await tarayici.newContext();
  try {
    const page = await baglam.newPage();
    await page.goto(`http://localhost:${port}/`);
    return await page.evaluate(() => window.sonuc);
  } finally {
    await baglam.close();
  }
}

test('önceden yükleme kuralları teraziye ulaşmaz', async () => {
  const baglam = await tarayici.newContext();
  try {
    const page = await baglam.newPage();
    await page.goto(`http://127.0.0.1:${onYuklemePort}/`);
    // The refusal's log line shows the prefetch did arrive; it names Sec-Purpose. First of
    // the tests, so that this line is the minute's first, written in full.
    const son = Date.now() + BEKLEME_MS;
    while (!/reddedildi: .*Sec-Purpose/.test(kopru.gunluk()) && Date.now() < son) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.match(kopru.gunluk(), /başka bir siteden gelen istek reddedildi: .*Sec-Purpose "prefetch/);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(kopru.gorevler().filter((g) => g.gorev === 61).length, 0, 'ön yükleme bir bilgi görevi başlattı');
  } finally {
    await baglam.close();
  }
});

test('izinli kökenin sayfası anahtarla ürün gönderir ve yanıtı okur; izinsiz olan ağ hatası alır', async () => {
  const izinli = await sayfadanGonder(izinliPort);
  assert.deepEqual(izinli, { durum: 200, govde: '{"basarili":true,"islenenKayitSayisi":1}\n' }, kopru.gunluk());
  let gorevler = kopru.gorevler();
  assert.equal(gorevler.length, 1);
  assert.equal(gorevler[0].gorev, 2);
  assert.equal(gorevler[0].urunler[0]['2'], '101');

  const izinsiz = await sayfadanGonder(izinsizPort);
  assert.deepEqual(izinsiz, { hata: 'TypeError' });
  gorevler = kopru.gorevler();
  assert.equal(gorevler.length, 1, 'izinsiz kökenin ürünü teraziye ulaştı');
  assert.equal(kopru.gunluk().includes(ANAHTAR), false);
});

test('durum sayfası anahtarı sorar, girilince işlemleri gösterir', async () => {
  // One operation for the table, sent as a back office sends it.
  const bilgi = await istekAt(kopru.port, 'GET', `/v1/terazi/bilgi?ip=127.0.0.1&port=${kopru.simPortu}`, null,
    { Authorization: `Bearer ${ANAHTAR}` });
  assert.equal(bilgi.durum, 200);
  const baglam = await tarayici.newContext();
  try {
    const page = await baglam.newPage();
    // Every request of the page to the status route, by the key it carried.
    const durumIstekleri = [];
    page.on('request', async (r) => {
      if (!r.url().endsWith('/v1/durum')) return;
      durumIstekleri.push((await r.allHeaders()).authorization ?? null);
    });
    const kacKez = (deger) => durumIstekleri.filter((a) => a === deger).length;
    await page.goto(`http://127.0.0.1:${kopru.port}/`);
    await page.locator('#anahtar-bolumu').waitFor({ state: 'visible', timeout: BEKLEME_MS });
    assert.equal(await page.locator('#son-islemler').textContent(), 'Henüz işlem yok.');
    // Asked for the key, the page asks no more until one is typed.
    await page.waitForTimeout(2 * 3000 + 500);
    assert.deepEqual(durumIstekleri, [null]);
    await page.fill('#anahtar', 'yanlis-anahtar-000000');
    await page.click('#anahtar-formu button');
    await page.locator('#anahtar-sonucu', { hasText: 'erişim anahtarı geçersiz' }).waitFor({ timeout: BEKLEME_MS });
    // A typed key is sent once; once refused it is not sent again, nor anything else.
    await page.waitForTimeout(2 * 3000 + 500);
    assert.equal(kacKez('Bearer yanlis-anahtar-000000'), 1, JSON.stringify(durumIstekleri));
    assert.equal(durumIstekleri.length, 2, JSON.stringify(durumIstekleri));
    await page.fill('#anahtar', ANAHTAR);
    await page.click('#anahtar-formu button');
    await page.locator('#son-islemler tr', { hasText: 'Bilgi okuma' }).first().waitFor({ timeout: BEKLEME_MS });
    // The right one goes on with the refreshes.
    await page.waitForTimeout(3000 + 500);
    assert.ok(kacKez(`Bearer ${ANAHTAR}`) >= 2, JSON.stringify(durumIstekleri));
    assert.equal(await page.locator('#anahtar-bolumu').isVisible(), false);
    assert.match(await page.locator('#erisim-anahtari').textContent(), /^Gerekli/);
    assert.equal(await page.locator('#izinli-kokenler').textContent(), `http://localhost:${izinliPort}`);
    // Kept for the tab only, and never in the page's address or its text.
    assert.equal(await page.evaluate(() => sessionStorage.getItem('varnik.anahtar')), ANAHTAR);
    assert.equal(await page.evaluate(() => localStorage.length), 0);
    assert.equal((await page.content()).includes(ANAHTAR), false);
  } finally {
    await baglam.close();
  }
});
