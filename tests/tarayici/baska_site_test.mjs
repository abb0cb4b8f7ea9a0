// A page of another origin, in a real browser, tries the three ways a page can drive the
// bridge without asking it first: a text/plain form whose field joins into a JSON body, a
// no-cors fetch, and an image whose address is an information query. None may reach the
// scale. The same requests without a browser's headers must reach it, or the test would
// pass for a bridge that reaches no scale at all.
//
//   node tests/tarayici/baska_site_test.mjs --varnik build/native/bin/varnik \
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
  console.error('kullanım: baska_site_test.mjs --varnik YOL --terazi-sim YOL');
  process.exit(2);
}

const BEKLEME_MS = 30_000;
const RET_GOVDESI = '{"basarili":false,"hataMesaji":"başka bir siteden gelen istek reddedildi"}\n';

let kopru;
let sayfaSunucusu;
let sayfaPortu;
let tarayici;

const urunGovdesi = (simPortu, pluNo, fiyat) => ({ ip: '127.0.0.1', port: simPortu, urunler: [{ pluNo, fiyat }] });

// The text/plain form sends "name=value\r\n": the name opens the JSON and a dummy key
// takes the '=', the value closes it.
function sayfa(kopruPortu, simPortu) {
  const adres = `http://127.0.0.1:${kopruPortu}`;
  const govde = JSON.stringify(urunGovdesi(simPortu, '666', '0.01'));
  const ad = `${govde.slice(0, -3)},"x":"`;
  const deger = '"}]}';
  const fetchGovdesi = JSON.stringify(urunGovdesi(simPortu, '667', '0.01'));
  const kacis = (s) => s.replace(/&/g, '&amp;').replace(/'/g, '&#39;').replace(/</g, '&lt;');
  return `<!doctype html>
<meta charset="utf-8">
<title>başka bir site</title>
<form id="form" method="POST" enctype="text/plain" action="${adres}/v1/terazi/urunler" target="cerceve">
  <input type="hidden" name='${kacis(ad)}' value='${kacis(deger)}'>
</form>
<iframe name="cerceve"></iframe>
<script>
  document.getElementById('form').submit();
  fetch(${JSON.stringify(`${adres}/v1/terazi/urunler`)},
        { method: 'POST', mode: 'no-cors', body: ${JSON.stringify(fetchGovdesi)} }).catch(() => {});
  new Image().src = ${JSON.stringify(`${adres}/v1/terazi/bilgi?ip=127.0.0.1&port=${simPortu}`)};
</script>
`;
}

before(async () => {
  kopru = await kopruBaslat({ varnik: secenek.varnik, teraziSim: secenek['terazi-sim'] });
  sayfaPortu = await bosPort();
  const html = sayfa(kopru.port, kopru.simPortu);
  const baglantilar = `<!doctype html><meta charset="utf-8"><title>arka ofisin sayfası</title>
<a id="sayfa" href="http://127.0.0.1:${kopru.port}/">köprünün durumu</a>
<a id="terazi" href="http://127.0.0.1:${kopru.port}/v1/terazi/bilgi?ip=127.0.0.1&amp;port=${kopru.simPortu}">terazi</a>`;
  sayfaSunucusu = http.createServer((istek, yanit) => {
    yanit.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    yanit.end(istek.url === '/baglantilar' ? baglantilar : html);
  });
  await new Promise((coz) => sayfaSunucusu.listen(sayfaPortu, '127.0.0.1', coz));
  // "localhost" is the page's host, a site other than 127.0.0.1; it must resolve here only.
  tarayici = await tarayiciAc(['--host-resolver-rules=MAP localhost 127.0.0.1']);
});

after(async () => {
  await tarayici?.close();
  await new Promise((coz) => (sayfaSunucusu ? sayfaSunucusu.close(coz) : coz()));
  const sonuc = await kopru?.kapat();
  if (sonuc) assert.deepEqual(sonuc, { kod: 0, sinyal: null }, 'varnik SIGINT sonrası düzgün bitmedi');
});

test('başka kökenden bir sayfanın form, fetch ve resim istekleri teraziye ulaşmaz', async () => {
  const sayfaBaglami = await tarayici.newContext();
  try {
    const page = await sayfaBaglami.newPage();
    const kopruye = `http://127.0.0.1:${kopru.port}/`;
    // The browser's own record of the exchanges: the status and headers as they came off
    // the wire, also for the image and the no-cors fetch, whose answers the browser then
    // withholds from the page (a JSON answer to an image is blocked outright).
    const cdp = await sayfaBaglami.newCDPSession(page);
    await cdp.send('Network.enable');
    const istekler = new Map();
    const yanitlar = new Map();
    let hepsiGeldi;
    const ucu = new Promise((coz) => { hepsiGeldi = coz; });
    const bak = () => {
      if ([...istekler.keys()].filter((id) => yanitlar.has(id)).length >= 3) hepsiGeldi();
    };
    cdp.on('Network.requestWillBeSent', (e) => {
      if (!e.request.url.startsWith(kopruye)) return;
      istekler.set(e.requestId, { tur: e.type, yontem: e.request.method });
      bak();
    });
    cdp.on('Network.responseReceivedExtraInfo', (e) => {
      const basliklar = Object.fromEntries(Object.entries(e.headers).map(([a, d]) => [a.toLowerCase(), d]));
      yanitlar.set(e.requestId, { durum: e.statusCode, basliklar });
      bak();
    });
    const formYaniti = page.waitForResponse(
      (y) => y.url() === `${kopruye}v1/terazi/urunler` && y.request().resourceType() === 'document', { timeout: BEKLEME_MS });

    await page.goto(`http://localhost:${sayfaPortu}/`);
    const zaman = setTimeout(() => hepsiGeldi(), BEKLEME_MS);
    await ucu;
    clearTimeout(zaman);

    // The browser did send all three, and each was turned away with the API's answer.
    const gelenler = [...istekler].map(([id, i]) => ({ ...i, ...yanitlar.get(id) }));
    assert.deepEqual(gelenler.map(({ tur, yontem, durum }) => ({ tur, yontem, durum })).sort((a, b) => (a.tur < b.tur ? -1 : 1)), [
      { tur: 'Document', yontem: 'POST', durum: 403 },
      { tur: 'Fetch', yontem: 'POST', durum: 403 },
      { tur: 'Image', yontem: 'GET', durum: 403 },
    ]);
    for (const g of gelenler) {
      assert.equal(g.basliklar['content-type'], 'application/json; charset=utf-8');
      assert.deepEqual(Object.keys(g.basliklar).filter((a) => a.startsWith('access-control-')), []);
    }
    // The frame the form was sent to shows the answer.
    assert.equal(await (await formYaniti).text(), RET_GOVDESI);

    assert.deepEqual(kopru.gorevler(), [], 'terazi-sim bir görev aldı');
    // One line for the three: the first refusal, whichever request it was (the image
    // carries no Origin); the others fall within its minute.
    const retSatirlari = kopru.gunluk().split('\n').filter((s) => s.includes('reddedildi'));
    assert.equal(retSatirlari.length, 1, kopru.gunluk());
    assert.match(retSatirlari[0], new RegExp(
      `başka bir siteden gelen istek reddedildi: Origin (yok|"http://localhost:${sayfaPortu}"), ` +
      `Sec-Fetch-Site "cross-site", Host "127\\.0\\.0\\.1:${kopru.port}"$`));
  } finally {
    await sayfaBaglami.close();
  }
});

// The control: the form's very body and the image's query, sent as a back-office program
// sends them, do reach the scale.
test('aynı istekler tarayıcı başlıkları olmadan teraziye ulaşır', async () => {
  const formGovdesi = `${JSON.stringify(urunGovdesi(kopru.simPortu, '666', '0.01')).slice(0, -3)},"x":"="}]}\r\n`;
  const { durum, govde } =
    await istekAt(kopru.port, 'POST', '/v1/terazi/urunler', formGovdesi, { 'Content-Type': 'text/plain' });
  assert.deepEqual({ durum, govde }, { durum: 200, govde: '{"basarili":true,"islenenKayitSayisi":1}\n' });
  const bilgi = await istekAt(kopru.port, 'GET', `/v1/terazi/bilgi?ip=127.0.0.1&port=${kopru.simPortu}`);
  assert.equal(bilgi.durum, 200);

  const gorevler = kopru.gorevler();
  assert.equal(gorevler.length, 2);
  assert.equal(gorevler[0].gorev, 2);
  assert.equal(gorevler[0].urunler[0]['2'], '666');
  assert.equal(gorevler[0].urunler[0]['6'], '0.01');
  assert.equal(gorevler[1].gorev, 61);
});

// A link on another site's page: the status page opens (it shows nothing without the key,
// and asks the bridge only as its own origin); a link to a scale route is still refused.
test('başka sitedeki bağlantı durum sayfasını açar, terazi yolunu açmaz', async () => {
  const baglam = await tarayici.newContext();
  try {
    const page = await baglam.newPage();
    await page.goto(`http://localhost:${sayfaPortu}/baglantilar`);
    const [sayfaYaniti] = await Promise.all([
      page.waitForNavigation({ timeout: BEKLEME_MS }),
      page.click('#sayfa'),
    ]);
    assert.equal(sayfaYaniti.status(), 200);
    assert.match(sayfaYaniti.headers()['content-type'], /^text\/html/);
    assert.equal((await sayfaYaniti.request().allHeaders())['sec-fetch-site'], 'cross-site');
    await page.locator('#guncelleme', { hasText: 'Son güncelleme' }).waitFor({ timeout: BEKLEME_MS });

    const gorevSayisi = kopru.gorevler().length;
    await page.goto(`http://localhost:${sayfaPortu}/baglantilar`);
    const [teraziYaniti] = await Promise.all([
      page.waitForNavigation({ timeout: BEKLEME_MS }),
      page.click('#terazi'),
    ]);
    assert.equal(teraziYaniti.status(), 403);
    assert.equal(await teraziYaniti.text(), RET_GOVDESI);
    assert.equal(kopru.gorevler().length, gorevSayisi, 'bağlantı bir terazi görevi başlattı');
  } finally {
    await baglam.close();
  }
});
