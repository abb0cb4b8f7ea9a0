// Headless Chromium for the browser tests: the system's own Chromium (Debian package
// chromium, installed by scripts/setup), driven by playwright-core. Playwright's browser
// download is never used; the machines that run the tests cannot fetch it.

import { accessSync, constants } from 'node:fs';
import path from 'node:path';

import { chromium } from 'playwright-core';

// The path given, else VARNIK_CHROMIUM, else the first chromium on PATH.
export function chromiumYolu(verilen) {
  if (verilen) return verilen;
  if (process.env.VARNIK_CHROMIUM) return process.env.VARNIK_CHROMIUM;
  for (const klasor of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const ad of ['chromium', 'chromium-browser']) {
      const yol = path.join(klasor || '.', ad);
      try {
        accessSync(yol, constants.X_OK);
        return yol;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium bulunamadı (scripts/setup kurar; ya da VARNIK_CHROMIUM ile yolunu verin)');
}

// A browser that stays on this machine and quiet: no GPU, no QUIC, no first-run pages, no
// background fetches or updates. Chromium's sandbox refuses to start as root, so only
// there it is switched off. Extra flags (for instance --host-resolver-rules) come last;
// `yol` is the Chromium to start, when the caller was told one.
export async function tarayiciAc(ekBayraklar = [], { yol } = {}) {
  const bayraklar = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ...ekBayraklar,
  ];
  return chromium.launch({ executablePath: chromiumYolu(yol), headless: true, args: bayraklar, timeout: 60_000 });
}
