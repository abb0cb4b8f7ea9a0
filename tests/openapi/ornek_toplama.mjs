// Turns the OpenAPI document into the cases the example test sends: each response
// example paired with its request and grouped by the simulator setup it needs. It also
// reports what in the document could not be checked (an answer without a request, a
// request example no answer uses, a setup key nobody reads), because an example the
// test cannot send is an example that may drift unnoticed.

// The scale's port in the examples; the test puts the simulator's real port in its place.
export const ORNEK_PORTU = 4001;

const YONTEMLER = ['get', 'put', 'post', 'delete', 'options', 'head', 'patch', 'trace'];
const JSON_TURU = 'application/json; charset=utf-8';

export function refCoz(belge, nesne) {
  let n = nesne;
  const gorulen = new Set();
  while (n !== null && typeof n === 'object' && typeof n.$ref === 'string') {
    const ref = n.$ref;
    if (!ref.startsWith('#/')) throw new Error(`belge dışına $ref okunmaz: ${ref}`);
    if (gorulen.has(ref)) throw new Error(`döngülü $ref: ${ref}`);
    gorulen.add(ref);
    n = ref
      .slice(2)
      .split('/')
      .map((p) => p.replace(/~1/g, '/').replace(/~0/g, '~'))
      .reduce((o, k) => (o === undefined || o === null ? undefined : o[k]), belge);
    if (n === undefined) throw new Error(`çözülemeyen $ref: ${ref}`);
  }
  return n;
}

// Keys are matched ignoring case by the bridge, so "Port" is the port as well.
export function govdePortu(deger, port) {
  if (deger === null || typeof deger !== 'object' || Array.isArray(deger)) return deger;
  return Object.fromEntries(
    Object.entries(deger).map(([k, v]) => [k, k.toLowerCase() === 'port' && v === ORNEK_PORTU ? port : v]));
}

export function hamGovdePortu(metin, port) {
  return metin.replace(new RegExp(`("port"\\s*:\\s*)${ORNEK_PORTU}(?![0-9.eE])`, 'gi'), `$1${port}`);
}

export function sorguPortu(metin, port) {
  return metin.replace(new RegExp(`(?<![0-9])${ORNEK_PORTU}(?![0-9])`, 'g'), String(port));
}

function kurulumOku(ornek, yer, hata) {
  const k = ornek['x-kurulum'] ?? {};
  for (const anahtar of Object.keys(k)) {
    if (anahtar !== 'terazi-sim' && anahtar !== 'ortam') hata(`${yer}: x-kurulum içinde bilinmeyen "${anahtar}"`);
  }
  const teraziSim = k['terazi-sim'] ?? [];
  if (!Array.isArray(teraziSim) || teraziSim.some((a) => typeof a !== 'string')) {
    hata(`${yer}: x-kurulum.terazi-sim metin listesi olmalı`);
    return null;
  }
  const ortam = k.ortam ?? {};
  if (Object.values(ortam).some((v) => typeof v !== 'string')) {
    hata(`${yer}: x-kurulum.ortam değerleri metin olmalı`);
    return null;
  }
  return { teraziSim, ortam: Object.fromEntries(Object.entries(ortam).sort(([a], [b]) => (a < b ? -1 : 1))) };
}

// The bridge writes JSON as JSON.stringify does, except that it also escapes U+2028 and
// U+2029 (which older JavaScript could not take inside a string literal).
export function koprununJsonu(deger) {
  return JSON.stringify(deger).replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

function beklenenYanit(durum, medya, ornek, yer, hata) {
  if (!('value' in ornek)) {
    hata(`${yer}: yanıt örneğinin value alanı yok`);
    return null;
  }
  let govde;
  let icerikTuru;
  if (medya === 'application/json') {
    govde = `${koprununJsonu(ornek.value)}\n`;
    icerikTuru = (t) => t === JSON_TURU;
  } else if (medya.startsWith('text/')) {
    if (typeof ornek.value !== 'string') {
      hata(`${yer}: ${medya} örneği metin olmalı`);
      return null;
    }
    govde = ornek.value;
    icerikTuru = (t) => t.split(';')[0].trim() === medya;
  } else {
    hata(`${yer}: ${medya} türünde örnek denetlenemez`);
    return null;
  }
  const basliklar = ornek['x-basliklar'] ?? {};
  const degisen = ornek['x-degisen'] ?? [];
  if (!Array.isArray(degisen) || degisen.some((p) => typeof p !== 'string' || !p.startsWith('/'))) {
    hata(`${yer}: x-degisen JSON işaretçilerinin (/a/b) listesi olmalı`);
    return null;
  }
  if (degisen.length > 0 && medya !== 'application/json') {
    hata(`${yer}: x-degisen yalnız JSON yanıtlarda geçer`);
    return null;
  }
  for (const p of degisen) {
    if (isaretciDegeri(ornek.value, p) === undefined) hata(`${yer}: x-degisen ${p} örnekte yok`);
  }
  return { durum: Number(durum), icerikTuru, basliklar, govde, degisen };
}

function isaretciParcalari(isaretci) {
  return isaretci.split('/').slice(1).map((p) => p.replace(/~1/g, '/').replace(/~0/g, '~'));
}

function isaretciDegeri(deger, isaretci) {
  return isaretciParcalari(isaretci).reduce(
    (o, k) => (o !== null && typeof o === 'object' && Object.hasOwn(o, k) ? o[k] : undefined), deger);
}

// Values that differ from run to run (a version, a clock) are named by x-degisen; the
// answer must hold each of them with the example's JSON type, and is then compared with
// the example's own value in its place. Everything else, key order and bytes included,
// is compared as usual. Returns the body to compare, or a list of faults.
export function degisenleriYerlestir(beklenenGovde, alinanGovde, degisen) {
  if (degisen.length === 0) return { govde: alinanGovde, farklar: [] };
  let alinan;
  try {
    alinan = JSON.parse(alinanGovde);
  } catch {
    return { govde: alinanGovde, farklar: ['gövde JSON değil'] };
  }
  // Re-serialising must not hide a difference in the bridge's own bytes.
  if (`${koprununJsonu(alinan)}\n` !== alinanGovde) return { govde: alinanGovde, farklar: [] };
  const beklenen = JSON.parse(beklenenGovde);
  const farklar = [];
  const tur = (v) => (v === null ? 'null' : Array.isArray(v) ? 'array' : typeof v);
  for (const isaretci of degisen) {
    const parcalar = isaretciParcalari(isaretci);
    const son = parcalar.pop();
    const ust = parcalar.reduce((o, k) => (o !== null && typeof o === 'object' ? o[k] : undefined), alinan);
    const b = isaretciDegeri(beklenen, isaretci);
    if (ust === null || typeof ust !== 'object' || !Object.hasOwn(ust, son)) {
      farklar.push(`${isaretci}: yanıtta yok`);
    } else if (tur(ust[son]) !== tur(b)) {
      farklar.push(`${isaretci}: beklenen ${tur(b)}, gelen ${tur(ust[son])} ${JSON.stringify(ust[son])}`);
    } else {
      ust[son] = b;
    }
  }
  return { govde: `${koprununJsonu(alinan)}\n`, farklar };
}

// A body example is JSON in `value`, or exact bytes in `x-ham-govde` for bodies that are
// invalid on purpose; the latter must also be shown in the description, which is all a
// reader of the rendered document sees of it.
function govdeYapici(io, yer, hata) {
  if ('x-ham-govde' in io) {
    const ham = io['x-ham-govde'];
    if (typeof ham !== 'string') {
      hata(`${yer}: x-ham-govde metin olmalı`);
      return null;
    }
    if ('value' in io) hata(`${yer}: hem value hem x-ham-govde var`);
    if (ham !== '' && !(io.description ?? '').includes(ham)) hata(`${yer}: açıklama x-ham-govde gövdesini göstermiyor`);
    if ('x-dolgu-boyu' in io) {
      const govde = dolgula(ham, io['x-dolgu-boyu']);
      if (govde === null) {
        hata(`${yer}: x-dolgu-boyu için gövdede tek bir ${DOLGU_YERI} ve yetecek boy olmalı`);
        return null;
      }
      return () => govde;
    }
    return (port) => hamGovdePortu(ham, port);
  }
  if (!('value' in io)) {
    hata(`${yer}: istek örneğinde value ya da x-ham-govde yok`);
    return null;
  }
  return (port) => JSON.stringify(govdePortu(io.value, port));
}

// Bodies at the size limit would not fit in the document; their one `…` marks where the
// padding goes.
const DOLGU_YERI = '…';

export function dolgula(sablon, boy) {
  const parcalar = sablon.split(DOLGU_YERI);
  if (parcalar.length !== 2 || !Number.isInteger(boy)) return null;
  const eksik = boy - Buffer.byteLength(parcalar[0]) - Buffer.byteLength(parcalar[1]);
  if (eksik < 0) return null;
  return parcalar[0] + 'a'.repeat(eksik) + parcalar[1];
}

function sorguYapici(parametreler, istekAdi) {
  const verilen = parametreler.filter((p) => p.examples && istekAdi in p.examples);
  if (verilen.length === 0) return null;
  return (port) =>
    verilen
      .map((p) => {
        const deger = String(p.examples[istekAdi].value);
        return `${encodeURIComponent(p.name)}=${encodeURIComponent(p.name === 'port' ? sorguPortu(deger, port) : deger)}`;
      })
      .join('&');
}

export function ornekleriTopla(belge) {
  const hatalar = [];
  const hata = (m) => hatalar.push(m);
  const gruplar = new Map();
  const istekOrnekleri = new Set();
  const kullanilan = new Set();
  const acikIstekliler = new Set();  // shared answers with their own request are sent once

  const ekle = (kurulum, durum) => {
    const anahtar = JSON.stringify(kurulum);
    if (!gruplar.has(anahtar)) gruplar.set(anahtar, { kurulum, durumlar: [] });
    gruplar.get(anahtar).durumlar.push(durum);
  };

  for (const [yol, yolNesnesi] of Object.entries(belge.paths ?? {})) {
    for (const yontem of YONTEMLER) {
      const op = yolNesnesi[yontem];
      if (!op) continue;
      const YONTEM = yontem.toUpperCase();
      const govdeTanimi = op.requestBody ? refCoz(belge, op.requestBody).content?.['application/json'] : undefined;
      const govdeOrnekleri = govdeTanimi
        ? Object.fromEntries(Object.entries(govdeTanimi.examples ?? {}).map(([a, o]) => [a, refCoz(belge, o)]))
        : null;
      const parametreler = [...(yolNesnesi.parameters ?? []), ...(op.parameters ?? [])]
        .map((p) => refCoz(belge, p))
        .filter((p) => p.in === 'query');
      // Every GET case is sent as HEAD too, so a HEAD beside a GET needs no answers of its own.
      const getIleSinanir = yontem === 'head' && yolNesnesi.get;
      if (!getIleSinanir) {
        for (const a of Object.keys(govdeOrnekleri ?? {})) istekOrnekleri.add(`${YONTEM} ${yol} ${a}`);
        for (const p of parametreler) for (const a of Object.keys(p.examples ?? {})) istekOrnekleri.add(`${YONTEM} ${yol} ${a}`);
      }

      for (const [durum, yanitRef] of Object.entries(op.responses ?? {})) {
        const yanit = refCoz(belge, yanitRef);
        for (const [medya, icerik] of Object.entries(yanit.content ?? {})) {
          for (const [ad, ornekRef] of Object.entries(icerik.examples ?? {})) {
            const ornek = refCoz(belge, ornekRef);
            const yer = `${YONTEM} ${yol} ${durum} ${ad}`;
            const x = ornek['x-istek'];
            let istek;
            let baslik;
            if (x !== null && typeof x === 'object') {
              if (acikIstekliler.has(ornek)) continue;
              acikIstekliler.add(ornek);
              if (typeof x.yontem !== 'string' || typeof x.hedef !== 'string') {
                hata(`${yer}: x-istek nesnesinde yontem ve hedef olmalı`);
                continue;
              }
              const govde = typeof x.govde === 'string' ? x.govde : null;
              // Request headers, for answers that depend on them (a web page's request).
              const basliklar = x.basliklar;
              if (basliklar !== undefined && (basliklar === null || typeof basliklar !== 'object' ||
                  Array.isArray(basliklar) || Object.values(basliklar).some((v) => typeof v !== 'string'))) {
                hata(`${yer}: x-istek.basliklar metin değerli bir nesne olmalı`);
                continue;
              }
              const ek = basliklar ? { basliklar } : {};
              // With `simPortu`, the example scale's port in the target and the body is the
              // simulator's (a request that must reach the scale, or name it in its path).
              const simPortu = x.simPortu === true;
              istek = {
                yontem: x.yontem.toUpperCase(),
                yap: (port) => ({
                  hedef: simPortu ? sorguPortu(x.hedef, port) : x.hedef,
                  govde: simPortu && govde !== null ? hamGovdePortu(govde, port) : govde,
                  ...ek,
                }),
              };
              baslik = `${x.hedef} ${ad} → ${durum}`;
            } else {
              const istekAdi = typeof x === 'string' ? x : ad;
              if (govdeOrnekleri) {
                const io = govdeOrnekleri[istekAdi];
                if (!io) {
                  hata(`${yer}: "${istekAdi}" adlı istek örneği yok`);
                  continue;
                }
                const govde = govdeYapici(io, `${YONTEM} ${yol} istek ${istekAdi}`, hata);
                if (!govde) continue;
                istek = { yontem: YONTEM, yap: (port) => ({ hedef: yol, govde: govde(port) }) };
              } else {
                const sorgu = sorguYapici(parametreler, istekAdi);
                if (!sorgu) {
                  hata(`${yer}: "${istekAdi}" adlı parametre örneği yok`);
                  continue;
                }
                istek = { yontem: YONTEM, yap: (port) => ({ hedef: `${yol}?${sorgu(port)}`, govde: null }) };
              }
              kullanilan.add(`${YONTEM} ${yol} ${istekAdi}`);
              baslik = `${yol} ${istekAdi === ad ? ad : `${istekAdi} (${ad})`} → ${durum}`;
            }
            const kurulum = kurulumOku(ornek, yer, hata);
            const beklenen = beklenenYanit(durum, medya, ornek, yer, hata);
            if (!kurulum || !beklenen) continue;
            // An answer that settles only after the bridge's own work (a stored delivery's
            // first try) is asked again until it matches, for at most this many seconds.
            const yineleSn = ornek['x-yinele-sn'] ?? 0;
            if (typeof yineleSn !== 'number' || yineleSn < 0 || yineleSn > 60) {
              hata(`${yer}: x-yinele-sn 0 ile 60 arası saniye olmalı`);
              continue;
            }
            const yontemler = [{ yontem: istek.yontem, bas: false }];
            // HEAD runs the GET handler in full and drops only the body.
            if (istek.yontem === 'GET') yontemler.push({ yontem: 'HEAD', bas: true });
            ekle(kurulum, {
              baslik,
              yontemler,
              istek: istek.yap,
              beklenen,
              basIcinBeklenen: { ...beklenen, govde: '' },
              yineleSn,
            });
          }
        }
      }
    }
  }
  for (const a of istekOrnekleri) if (!kullanilan.has(a)) hata(`${a}: hiçbir yanıt örneği bu isteği kullanmıyor`);
  return { gruplar: [...gruplar.values()], hatalar };
}
