// The real program and a simulated scale for the tests driven from Node (the browser tests
// here, the OpenAPI examples): terazi-sim on a free loopback port with its task log, the
// bridge on another, both stopped at the end; and requests to the bridge as a back-office
// program sends them.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const BEKLEME_MS = 30_000;

// Resolves with the first match of `desen` in the stream's text, or rejects when the
// process ends first or the wait runs out.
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

export function bosPort() {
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

function durdur(surec, ms) {
  if (!surec || surec.exitCode !== null || surec.signalCode !== null) {
    return Promise.resolve({ kod: surec?.exitCode ?? null, sinyal: surec?.signalCode ?? null });
  }
  return new Promise((coz) => {
    const z = setTimeout(() => surec.kill('SIGKILL'), ms);
    surec.once('exit', (kod, sinyal) => { clearTimeout(z); coz({ kod, sinyal }); });
    surec.kill('SIGINT');
  });
}

// Starts terazi-sim and the bridge; `gunluk()` is the bridge's log so far, `gorevler()`
// the tasks the scale has read, `kapat()` stops both and returns the bridge's exit.
// `teraziSimArgumanlari` go to terazi-sim after its port and log. The bridge gets this
// process's environment without any SDLSYNC_SIM_* switch of the stand-in library, then
// `ortam` (a test's own switches, a locale). `varnikOnu` is a command that starts the
// bridge's program given after it (Wine's, for the Windows build).
export async function kopruBaslat({ varnik, varnikOnu = [], teraziSim, teraziSimArgumanlari = [], ortam: ekOrtam = {} }) {
  const klasor = mkdtempSync(path.join(os.tmpdir(), 'varnik-kopru-'));
  const kayit = path.join(klasor, 'gorevler.jsonl');
  const ortam = Object.fromEntries(
    Object.entries(process.env).filter(([k]) => !k.startsWith('SDLSYNC_SIM_') && k !== 'ADDR'));
  let sim = null;
  let kopru = null;
  let gunluk = '';
  const kapat = async () => {
    const sonuc = await durdur(kopru, 15_000);
    await durdur(sim, 5_000);
    rmSync(klasor, { recursive: true, force: true });
    return sonuc;
  };
  try {
    sim = spawn(teraziSim, ['--port', '0', '--kayit', kayit, ...teraziSimArgumanlari],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    const [, simPortu] = await satirBekle(sim, sim.stdout, /terazi-sim dinliyor 127\.0\.0\.1:(\d+)/, 'terazi-sim');
    const port = await bosPort();
    const [komut, ...argumanlar] = [...varnikOnu, varnik];
    kopru = spawn(komut, argumanlar, {
      // Stored deliveries go to this run's own folder, never beside the program, where
      // every other run would find them (under Wine through its drive for the root).
      env: { ...ortam, VARNIK_VERI: varnikOnu.length > 0 ? `Z:${klasor}` : klasor, ...ekOrtam, ADDR: `127.0.0.1:${port}` },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    kopru.stderr.on('data', (p) => { gunluk += p.toString('utf8'); });
    await satirBekle(kopru, kopru.stderr, /dinleniyor/, 'varnik');
    await dinliyorMu(port);
    return {
      port,
      simPortu: Number(simPortu),
      gunluk: () => gunluk,
      gorevler: () => {
        let metin = '';
        try {
          metin = readFileSync(kayit, 'utf8');
        } catch (e) {
          if (e.code !== 'ENOENT') throw e;
        }
        return metin.split('\n').filter((s) => s !== '').map((s) => JSON.parse(s));
      },
      kapat,
    };
  } catch (e) {
    await kapat();
    throw e;
  }
}

// One request on a connection of its own, with only the headers given (and Node's own);
// resolves with the status, the answer's headers (names in lower case) and its body.
export function istekAt(port, yontem, hedef, govde = null, basliklar = {}) {
  return new Promise((coz, reddet) => {
    const r = http.request({ host: '127.0.0.1', port, method: yontem, path: hedef, agent: false,
                             headers: { Connection: 'close', ...basliklar } }, (yanit) => {
      const parcalar = [];
      yanit.on('data', (p) => parcalar.push(p));
      yanit.on('end', () => coz({
        durum: yanit.statusCode, basliklar: yanit.headers, govde: Buffer.concat(parcalar).toString('utf8'),
      }));
      yanit.on('error', reddet);
    });
    r.setTimeout(BEKLEME_MS, () => r.destroy(new Error('yanıt gelmedi')));
    r.on('error', reddet);
    if (govde != null) r.write(govde);
    r.end();
  });
}

// The same with a JSON body, as the back-office programs send it: its type and length given.
export function jsonIstekAt(port, yontem, hedef, govde = null, basliklar = {}) {
  const jsonBasliklari = govde == null
    ? {}
    : { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(govde) };
  return istekAt(port, yontem, hedef, govde, { ...jsonBasliklari, ...basliklar });
}
