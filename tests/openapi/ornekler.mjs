// Sends every example request of the OpenAPI document to a running bridge and a simulated
// scale, and checks that status, headers and body are exactly the document's example
// answer, so the document cannot drift from the program.
//
//   node tests/openapi/ornekler.mjs --belge docs/openapi.yaml \
//        --varnik build/native/bin/varnik --terazi-sim build/native/bin/terazi-sim
//
// Every answer is then judged once more, by the document alone, by Prism's validating
// proxy (dogrulayici.mjs): a tool that is not ours must find it as the document says.
//
// Run from the repository root (fixture paths in the document are relative to it).
// Examples are grouped by their x-kurulum; each group gets a fresh terazi-sim and bridge,
// because the stand-in library reads its fault switches when it is loaded.

import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import YAML from 'yaml';

import { jsonIstekAt, kopruBaslat } from '../tarayici/kopru.mjs';
import { dogrulayiciBaslat } from './dogrulayici.mjs';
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

// An example's own headers (Host included) come last and win.
const gonder = (port, istek) => jsonIstekAt(port, istek.yontem, istek.hedef, istek.govde, istek.basliklar ?? {});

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

async function grubuCalistir(kurulum, durumlar, sonuc, dogrulayici) {
  let kopru = null;
  const oncekiKalan = sonuc.kalan;
  const baslik = `[kurulum terazi-sim ${JSON.stringify(kurulum.teraziSim)} ortam ${JSON.stringify(kurulum.ortam)}]`;
  try {
    kopru = await kopruBaslat({
      varnik: secenek.varnik,
      teraziSim: secenek['terazi-sim'],
      teraziSimArgumanlari: kurulum.teraziSim,
      ortam: kurulum.ortam,
    });

    for (const d of durumlar) {
      for (const { yontem, bas } of d.yontemler) {
        const ad = `${yontem} ${d.baslik}`;
        try {
          const istek = d.istek(kopru.simPortu);
          const beklenen = bas ? d.basIcinBeklenen : d.beklenen;
          const sonAn = Date.now() + (d.yineleSn ?? 0) * 1000;
          let alinan = await gonder(kopru.port, { ...istek, yontem });
          let farklar = karsilastir(beklenen, alinan);
          while (farklar.length > 0 && Date.now() < sonAn) {
            await new Promise((coz) => setTimeout(coz, 200));
            alinan = await gonder(kopru.port, { ...istek, yontem });
            farklar = karsilastir(beklenen, alinan);
          }
          const yargi = await dogrulayici.dogrula({ ...istek, yontem }, alinan);
          farklar.push(...yargi.satirlar);
          if (yargi.yargisiz) sonuc.yargisiz.push(`${ad} (${yargi.yargisiz})`);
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
    if (kopru) {
      const { kod, sinyal } = await kopru.kapat();
      if (kod !== 0) {
        sonuc.kalan++;
        console.log(`FAIL  varnik SIGINT sonrası düzgün bitmedi (kod ${kod}, sinyal ${sinyal}) ${baslik}`);
      }
      if (sonuc.kalan > oncekiKalan) console.log(`--- varnik günlüğü ${baslik}\n${kopru.gunluk()}---`);
    }
  }
}

async function main() {
  const belge = YAML.parse(readFileSync(secenek.belge, 'utf8'));
  const { gruplar, hatalar } = ornekleriTopla(belge);
  const sonuc = { gecen: 0, kalan: 0, yargisiz: [] };
  for (const h of hatalar) {
    sonuc.kalan++;
    console.log(`FAIL  belge: ${h}`);
  }
  const dogrulayici = await dogrulayiciBaslat(secenek.belge);
  try {
    for (const { kurulum, durumlar } of gruplar) await grubuCalistir(kurulum, durumlar, sonuc, dogrulayici);
  } finally {
    await dogrulayici.kapat();
  }
  // What Prism could not judge (see dogrulayici.mjs); the exact comparison above still holds it.
  if (sonuc.yargisiz.length > 0) {
    console.log(`prism: ${sonuc.yargisiz.length} yanıt yalnız örnekle karşılaştırıldı: ${sonuc.yargisiz.join('; ')}`);
  }
  console.log(`${sonuc.gecen} passed, ${sonuc.kalan} failed`);
  process.exitCode = sonuc.kalan === 0 && sonuc.gecen > 0 ? 0 : 1;
}

await main();
