// Sends every example request of the OpenAPI document to a running bridge and a simulated
// scale, and checks that status, headers and body are exactly the document's example
// answer, so the document cannot drift from the program.
//
//   node tests/openapi/ornekler.mjs --belge docs/openapi.yaml \
//        --varnik build/native/bin/varnik --terazi-sim build/native/bin/terazi-sim
//
// Run from the repository root (fixture paths in the document are relative to it).
// Examples are grouped by their x-kurulum; each group gets a fresh terazi-sim and bridge,
// because the stand-in library reads its fault switches when it is loaded.

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { parseArgs } from 'node:util';
import YAML from 'yaml';

import { degisenleriYerlestir, ornekleriTopla } from './ornek_toplama.mjs';

const { values: secenek } = parseArgs({
  options: {
    belge: { type: 'string', default: 'docs/openapi.yaml' },
    varnik: { type: 'string' },
    'terazi-sim': { type: 'string' },
  },
});
if (!secenek.varnik || !secenek['terazi-sim']) {
  console.error('kullanım: ornekler.mjs --varnik YOL --terazi-sim YOL [--belge docs/openapi.yaml]');
  process.exit(2);
}

const BEKLEME_MS = 30_000;

// Resolves with the first match of `desen` in the stream's text, or rejects when the
// process ends first.
function satirBekle(surec, akis, desen, ne) {
  return new Promise((coz, reddet) => {
    let birikmis = '';
    const z = setTimeout(() => reddet(new Error(`${ne}: hazır satırı gelmedi\n${birikmis}`)), BEKLEME_MS);
    const dinle = (parca) => {
      birikmis += parca.toString('utf8');
      const m = birikmis.match(desen);
      if (m) {
        clearTimeout(z);
        akis.off('data', dinle);
        coz(m);
      }
    };
    akis.on('data', dinle);
    surec.once('exit', (kod, sinyal) => {
      clearTimeout(z);
      reddet(new Error(`${ne} hazır olmadan bitti (kod ${kod}, sinyal ${sinyal})\n${birikmis}`));
    });
  });
}

function bosPort() {
  return new Promise((coz, reddet) => {
    const s = net.createServer();
    s.once('error', reddet);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => coz(port));
    });
  });
}

// The start line may come just before the listener accepts; try until a connection holds.
async function dinliyorMu(port) {
  const son = Date.now() + BEKLEME_MS;
  while (Date.now() < son) {
    const oldu = await new Promise((coz) => {
      const s = net.connect(port, '127.0.0.1');
      s.once('connect', () => { s.destroy(); coz(true); });
      s.once('error', () => coz(false));
    });
    if (oldu) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`127.0.0.1:${port} bağlantı kabul etmiyor`);
}

function bitisBekle(surec, ms) {
  if (surec.exitCode !== null || surec.signalCode !== null) {
    return Promise.resolve({ kod: surec.exitCode, sinyal: surec.signalCode });
  }
  return new Promise((coz) => {
    const z = setTimeout(() => { surec.kill('SIGKILL'); }, ms);
    surec.once('exit', (kod, sinyal) => { clearTimeout(z); coz({ kod, sinyal }); });
  });
}

function gonder(port, istek) {
  return new Promise((coz, reddet) => {
    const basliklar = { Connection: 'close' };
    if (istek.govde !== null) {
      basliklar['Content-Type'] = 'application/json';
      basliklar['Content-Length'] = Buffer.byteLength(istek.govde);
    }
    // An example's own headers (Host included) come last and win.
    Object.assign(basliklar, istek.basliklar ?? {});
    const r = http.request(
      { host: '127.0.0.1', port, method: istek.yontem, path: istek.hedef, headers: basliklar, agent: false },
      (yanit) => {
        const parcalar = [];
        yanit.on('data', (p) => parcalar.push(p));
        yanit.on('end', () =>
          coz({ durum: yanit.statusCode, basliklar: yanit.headers, govde: Buffer.concat(parcalar).toString('utf8') }));
        yanit.on('error', reddet);
      });
    r.setTimeout(BEKLEME_MS, () => r.destroy(new Error('yanıt gelmedi')));
    r.on('error', reddet);
    if (istek.govde !== null) r.write(istek.govde);
    r.end();
  });
}

// Every difference between the answer and the expectation, as readable lines.
function karsilastir(beklenen, alinan) {
  const farklar = [];
  if (alinan.durum !== beklenen.durum) farklar.push(`durum: beklenen ${beklenen.durum}, gelen ${alinan.durum}`);
  const tur = alinan.basliklar['content-type'] ?? '';
  if (beklenen.icerikTuru !== null && !beklenen.icerikTuru(tur)) farklar.push(`Content-Type: gelen ${JSON.stringify(tur)}`);
  for (const [ad, deger] of Object.entries(beklenen.basliklar)) {
    const gelen = alinan.basliklar[ad.toLowerCase()];
    if (gelen !== deger) farklar.push(`${ad}: beklenen ${JSON.stringify(deger)}, gelen ${JSON.stringify(gelen)}`);
  }
  const yerlesmis = beklenen.govde === ''
    ? { govde: alinan.govde, farklar: [] }
    : degisenleriYerlestir(beklenen.govde, alinan.govde, beklenen.degisen);
  farklar.push(...yerlesmis.farklar);
  if (yerlesmis.govde !== beklenen.govde) {
    farklar.push(`gövde:\n    beklenen ${JSON.stringify(beklenen.govde)}\n    gelen    ${JSON.stringify(alinan.govde)}`);
  }
  return farklar;
}

async function grubuCalistir(kurulum, durumlar, sonuc) {
  const ortam = Object.fromEntries(
    Object.entries(process.env).filter(([k]) => !k.startsWith('SDLSYNC_SIM_') && k !== 'ADDR'));
  const sim = spawn(secenek['terazi-sim'], ['--port', '0', ...kurulum.teraziSim], { stdio: ['ignore', 'pipe', 'inherit'] });
  let varnik = null;
  let varnikGunlugu = '';
  const oncekiKalan = sonuc.kalan;
  const baslik = `[kurulum terazi-sim ${JSON.stringify(kurulum.teraziSim)} ortam ${JSON.stringify(kurulum.ortam)}]`;
  try {
    const [, simPortu] = await satirBekle(sim, sim.stdout, /terazi-sim dinliyor 127\.0\.0\.1:(\d+)/, 'terazi-sim');
    const koprPortu = await bosPort();
    varnik = spawn(secenek.varnik, [], {
      env: { ...ortam, ...kurulum.ortam, ADDR: `127.0.0.1:${koprPortu}` },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    varnik.stderr.on('data', (p) => { varnikGunlugu += p.toString('utf8'); });
    await satirBekle(varnik, varnik.stderr, /dinleniyor/, 'varnik');
    await dinliyorMu(koprPortu);

    for (const d of durumlar) {
      for (const { yontem, bas } of d.yontemler) {
        const ad = `${yontem} ${d.baslik}`;
        try {
          const istek = d.istek(Number(simPortu));
          const alinan = await gonder(koprPortu, { ...istek, yontem });
          const farklar = karsilastir(bas ? d.basIcinBeklenen : d.beklenen, alinan);
          if (farklar.length === 0) {
            sonuc.gecen++;
            console.log(`ok    ${ad}`);
          } else {
            sonuc.kalan++;
            console.log(`FAIL  ${ad} ${baslik}\n  ${farklar.join('\n  ')}`);
          }
        } catch (e) {
          sonuc.kalan++;
          console.log(`FAIL  ${ad} ${baslik}\n  ${e.message}`);
        }
      }
    }
  } catch (e) {
    sonuc.kalan += durumlar.reduce((n, d) => n + d.yontemler.length, 0);
    console.log(`FAIL  ${baslik}: ${e.message}`);
  } finally {
    if (varnik) {
      varnik.kill('SIGINT');
      const { kod, sinyal } = await bitisBekle(varnik, 15_000);
      if (kod !== 0) {
        sonuc.kalan++;
        console.log(`FAIL  varnik SIGINT sonrası düzgün bitmedi (kod ${kod}, sinyal ${sinyal}) ${baslik}`);
      }
      if (sonuc.kalan > oncekiKalan) console.log(`--- varnik günlüğü ${baslik}\n${varnikGunlugu}---`);
    }
    sim.kill('SIGINT');
    await bitisBekle(sim, 5_000);
  }
}

async function main() {
  const belge = YAML.parse(readFileSync(secenek.belge, 'utf8'));
  const { gruplar, hatalar } = ornekleriTopla(belge);
  const sonuc = { gecen: 0, kalan: 0 };
  for (const h of hatalar) {
    sonuc.kalan++;
    console.log(`FAIL  belge: ${h}`);
  }
  for (const { kurulum, durumlar } of gruplar) await grubuCalistir(kurulum, durumlar, sonuc);
  console.log(`${sonuc.gecen} passed, ${sonuc.kalan} failed`);
  process.exitCode = sonuc.kalan === 0 && sonuc.gecen > 0 ? 0 : 1;
}

await main();
