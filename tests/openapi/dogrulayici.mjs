// An independent check of the program's answers against docs/openapi.yaml: every answer
// the example test got from the real program is handed, as it came, to Prism's validating
// proxy (prism proxy --errors), which judges it by the document alone. Prism asks a small
// server of ours for the answer, and that server gives back the program's recorded one, so
// the program sees each request once and Prism sees exactly what the program said.

import { spawn } from 'node:child_process';
import http from 'node:http';

import { bosPort, jsonIstekAt } from '../tarayici/kopru.mjs';

const BASLAMA_MS = 60_000;
// Framing the replaying server sets itself.
const CERCEVE = new Set(['connection', 'transfer-encoding', 'keep-alive', 'date']);

export async function dogrulayiciBaslat(belge) {
  let sirada = null;
  const tekrar = http.createServer((istek, yanit) => {
    istek.resume();
    istek.on('end', () => {
      const kayit = sirada ?? { durum: 599, basliklar: {}, govde: '' };
      for (const [ad, deger] of Object.entries(kayit.basliklar)) if (!CERCEVE.has(ad)) yanit.setHeader(ad, deger);
      yanit.writeHead(kayit.durum);
      yanit.end(istek.method === 'HEAD' ? undefined : kayit.govde);
    });
  });
  const tekrarPortu = await bosPort();
  await new Promise((coz) => tekrar.listen(tekrarPortu, '127.0.0.1', coz));

  const port = await bosPort();
  const prism = spawn('npx', ['--no-install', 'prism', 'proxy', '--errors', '--validate-request=false', '--cors=false',
    '-h', '127.0.0.1', '-p', String(port), belge, `http://127.0.0.1:${tekrarPortu}`],
  { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let gunluk = '';
  prism.stdout.on('data', (p) => { gunluk += p; });
  prism.stderr.on('data', (p) => { gunluk += p; });
  const bitti = new Promise((coz) => prism.on('exit', coz));
  const sonAn = Date.now() + BASLAMA_MS;
  while (!gunluk.includes('Prism is listening') && Date.now() < sonAn && prism.exitCode === null) {
    await new Promise((coz) => setTimeout(coz, 100));
  }
  const kapat = async () => {
    if (prism.exitCode === null) process.kill(-prism.pid, 'SIGTERM');
    await bitti;
    await new Promise((coz) => tekrar.close(coz));
  };
  if (!gunluk.includes('Prism is listening')) {
    await kapat();
    throw new Error(`prism proxy başlamadı:\n${gunluk}`);
  }

  // What Prism finds wrong with `alinan`, the program's answer to `istek`: its violations,
  // each a line; `yargisiz` says why Prism did not judge it: the document has no operation
  // for the request (a path or method the router answers), a redirect (Prism follows it
  // rather than judging it), or an answer to HEAD (Prism's proxy answers every HEAD it
  // judges with a bare 500; the same request's GET is judged in full). The request goes
  // to Prism without its body: only the answer is judged, and Prism hangs on some bodies
  // the program must refuse (a byte order mark, bytes after the JSON value).
  async function dogrula(istek, alinan) {
    if (alinan.durum === 301 || alinan.durum === 308) return { yargisiz: 'yönlendirme', satirlar: [] };
    if (istek.yontem === 'HEAD') return { yargisiz: 'HEAD', satirlar: [] };
    sirada = alinan;
    try {
      const y = await jsonIstekAt(port, istek.yontem, istek.hedef, null, istek.basliklar ?? {});
      const ihlaller = JSON.parse(y.basliklar['sl-violations'] ?? '[]');
      const satirlar = ihlaller.map((v) => `prism: ${v.severity}: ${(v.location ?? []).join('.')}: ${v.message}`);
      if ((y.basliklar['content-type'] ?? '').startsWith('application/problem+json')) {
        let sorun = {};
        try { sorun = JSON.parse(y.govde); } catch { /* the status says enough */ }
        if (/NO_(PATH|METHOD)_MATCHED/.test(sorun.type ?? '')) return { yargisiz: 'belgede işlemi yok', satirlar: [] };
        satirlar.push(`prism: ${y.durum} ${sorun.title ?? ''}: ${sorun.detail ?? y.govde}`);
        for (const v of sorun.validation ?? []) satirlar.push(`prism:   ${(v.location ?? []).join('.')}: ${v.message}`);
      } else if (y.durum !== alinan.durum) {
        satirlar.push(`prism: durum ${alinan.durum} yerine ${y.durum} verdi`);
      }
      return { yargisiz: null, satirlar };
    } finally {
      sirada = null;
    }
  }

  return { dogrula, kapat };
}
