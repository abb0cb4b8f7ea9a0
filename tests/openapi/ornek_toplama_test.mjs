// The example test is only as good as its pairing of answers with requests: an answer it
// silently skips is an example that can drift. These cases hold the pairing rules.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  degisenleriYerlestir, dolgula, hamGovdePortu, koprununJsonu, ornekleriTopla, sorguPortu,
} from './ornek_toplama.mjs';

const json = (examples) => ({ 'application/json': { examples } });

function belge(paths, components = {}) {
  return { openapi: '3.1.0', paths, components };
}

function tekDurum(b) {
  const { gruplar, hatalar } = ornekleriTopla(b);
  assert.deepEqual(hatalar, []);
  assert.equal(gruplar.length, 1);
  assert.equal(gruplar[0].durumlar.length, 1);
  return gruplar[0].durumlar[0];
}

describe('pairing', () => {
  it('sends the body of the same-named request with the real scale port, any key case', () => {
    const d = tekDurum(belge({
      '/a': {
        post: {
          requestBody: { content: json({ bir: { value: { IP: '127.0.0.1', Port: 4001, urunler: [{ port: 4001 }] } } }) },
          responses: { 200: { content: json({ bir: { value: { basarili: true, islenenKayitSayisi: 1 } } }) } },
        },
      },
    }));
    assert.deepEqual(d.istek(5123), {
      hedef: '/a',
      govde: '{"IP":"127.0.0.1","Port":5123,"urunler":[{"port":4001}]}',
    });
    assert.equal(d.beklenen.durum, 200);
    assert.equal(d.beklenen.govde, '{"basarili":true,"islenenKayitSayisi":1}\n');
    assert.ok(d.beklenen.icerikTuru('application/json; charset=utf-8'));
    assert.ok(!d.beklenen.icerikTuru('application/json'));
  });

  it('follows x-istek to a request of another name and groups by x-kurulum', () => {
    const { gruplar, hatalar } = ornekleriTopla(belge({
      '/a': {
        delete: {
          requestBody: { content: json({ sil: { value: { ip: '127.0.0.1' } } }) },
          responses: {
            200: { content: json({ sil: { value: { basarili: true } } }) },
            502: {
              content: json({
                hata: { 'x-istek': 'sil', 'x-kurulum': { 'terazi-sim': ['--hata', '3:1'] }, value: { basarili: false } },
                baglanti: { 'x-istek': 'sil', 'x-kurulum': { ortam: { B: '0', A: '1' } }, value: { basarili: false } },
                baglanti2: { 'x-istek': 'sil', 'x-kurulum': { ortam: { A: '1', B: '0' } }, value: { basarili: false } },
              }),
            },
          },
        },
      },
    }));
    assert.deepEqual(hatalar, []);
    assert.deepEqual(gruplar.map((g) => [g.kurulum, g.durumlar.length]), [
      [{ teraziSim: [], ortam: {} }, 1],
      [{ teraziSim: ['--hata', '3:1'], ortam: {} }, 1],
      [{ teraziSim: [], ortam: { A: '1', B: '0' } }, 2],
    ]);
  });

  it('reports an answer without a request, an unused request and an unknown setup key', () => {
    const { hatalar } = ornekleriTopla(belge({
      '/a': {
        post: {
          requestBody: { content: json({ kullanilmayan: { value: {} }, var: { value: {} } }) },
          responses: {
            200: { content: json({ var: { 'x-kurulum': { terazisim: [] }, value: {} } }) },
            400: { content: json({ yetim: { value: { basarili: false } } }) },
          },
        },
      },
    }));
    assert.equal(hatalar.length, 3, hatalar.join('\n'));
    assert.match(hatalar.join('\n'), /x-kurulum içinde bilinmeyen "terazisim"/);
    assert.match(hatalar.join('\n'), /400 yetim: "yetim" adlı istek örneği yok/);
    assert.match(hatalar.join('\n'), /POST \/a kullanilmayan: hiçbir yanıt örneği/);
  });

  it('sends x-ham-govde byte for byte and insists the description shows it', () => {
    const { gruplar, hatalar } = ornekleriTopla(belge({
      '/a': {
        post: {
          requestBody: {
            content: json({
              gosterilen: { description: 'Body: `{"port":4001.0} x`', 'x-ham-govde': '{"port":4001.0} x' },
              gizli: { description: 'Body: something', 'x-ham-govde': '{"a":1}' },
              bos: { 'x-ham-govde': '' },
            }),
          },
          responses: {
            400: { content: json({ gosterilen: { value: 1 }, gizli: { value: 2 }, bos: { value: 3 } }) },
          },
        },
      },
    }));
    assert.deepEqual(hatalar, ['POST /a istek gizli: açıklama x-ham-govde gövdesini göstermiyor']);
    const [gosterilen, , bos] = gruplar[0].durumlar;
    assert.equal(gosterilen.istek(9).govde, '{"port":4001.0} x');
    assert.equal(bos.istek(9).govde, '');
  });

  it('builds the query from parameter examples and checks GET again as HEAD', () => {
    const parametreler = [
      { name: 'ip', in: 'query', examples: { a: { value: ' ::ffff:127.0.0.1 ' } } },
      { name: 'port', in: 'query', examples: { a: { value: '+4001' }, b: { value: '70000' } } },
    ];
    const { gruplar, hatalar } = ornekleriTopla(belge({
      '/b': {
        get: {
          parameters: parametreler,
          responses: {
            200: { content: json({ a: { value: { basarili: true } } }) },
            400: { content: json({ b: { value: { basarili: false } } }) },
          },
        },
        head: { parameters: parametreler, responses: { 200: { description: 'ok' } } },
      },
    }));
    assert.deepEqual(hatalar, []);
    const [a, b] = gruplar[0].durumlar;
    assert.equal(a.istek(5000).hedef, '/b?ip=%20%3A%3Affff%3A127.0.0.1%20&port=%2B5000');
    assert.equal(b.istek(5000).hedef, '/b?port=70000');
    assert.deepEqual(a.yontemler, [{ yontem: 'GET', bas: false }, { yontem: 'HEAD', bas: true }]);
    assert.equal(a.basIcinBeklenen.govde, '');
    assert.equal(a.basIcinBeklenen.durum, 200);
  });

  it('sends a shared router answer with its own request once, with its headers', () => {
    const yanit = {
      content: {
        'text/plain': {
          examples: {
            get: { 'x-istek': { yontem: 'get', hedef: '/x' }, 'x-basliklar': { Allow: 'DELETE, POST' }, value: 'M\n' },
          },
        },
      },
    };
    const { gruplar, hatalar } = ornekleriTopla(belge(
      {
        '/x': {
          post: { responses: { 405: { $ref: '#/components/responses/Y' } } },
          delete: { responses: { 405: { $ref: '#/components/responses/Y' } } },
        },
      },
      { responses: { Y: yanit } },
    ));
    assert.deepEqual(hatalar, []);
    assert.equal(gruplar[0].durumlar.length, 1);
    const [d] = gruplar[0].durumlar;
    assert.deepEqual(d.istek(1), { hedef: '/x', govde: null });
    assert.deepEqual(d.yontemler.map((y) => y.yontem), ['GET', 'HEAD']);
    assert.deepEqual(d.beklenen.basliklar, { Allow: 'DELETE, POST' });
    assert.equal(d.beklenen.govde, 'M\n');
    assert.ok(d.beklenen.icerikTuru('text/plain; charset=utf-8'));
  });

  it('sends the request headers and body that x-istek gives, and refuses headers that are not text', () => {
    const yanit = (istek) => ({ content: json({ ret: { 'x-istek': istek, value: { basarili: false } } }) });
    const istek = { yontem: 'options', hedef: '/x', basliklar: { Origin: 'https://a.example', Host: 'b:1' }, govde: '{}' };
    const d = tekDurum(belge({ '/x': { post: { responses: { 403: yanit(istek) } } } }));
    assert.deepEqual(d.istek(1), { hedef: '/x', govde: '{}', basliklar: { Origin: 'https://a.example', Host: 'b:1' } });
    assert.deepEqual(d.yontemler.map((y) => y.yontem), ['OPTIONS']);

    for (const basliklar of [{ Origin: 1 }, ['Origin: x'], null]) {
      const { gruplar, hatalar } = ornekleriTopla(belge({
        '/x': { post: { responses: { 403: yanit({ yontem: 'post', hedef: '/x', basliklar }) } } },
      }));
      assert.deepEqual(hatalar, ['POST /x 403 ret: x-istek.basliklar metin değerli bir nesne olmalı']);
      assert.deepEqual(gruplar, []);
    }
  });
});

describe('port substitution', () => {
  it('replaces only the example port itself', () => {
    const ornekler = [
      ['{"ip":"127.0.0.1","port":4001}', '{"ip":"127.0.0.1","port":7}'],
      ['{"PORT" : 4001,"x":4001}', '{"PORT" : 7,"x":4001}'],
      ['{"port":4001.0}', '{"port":4001.0}'],
      ['{"port":40010}', '{"port":40010}'],
      ['{"port":"4001"}', '{"port":"4001"}'],
    ];
    for (const [girdi, beklenen] of ornekler) assert.equal(hamGovdePortu(girdi, 7), beklenen, girdi);
    assert.equal(sorguPortu('+4001', 7), '+7');
    assert.equal(sorguPortu('14001', 7), '14001');
    assert.equal(sorguPortu('40011', 7), '40011');
  });

  it("puts the scale's port into an example's own request only when it asks with simPortu", () => {
    const istek = (simPortu) => ({
      yontem: 'POST',
      hedef: '/a/127.0.0.1:4001/b?port=4001',
      govde: '{"ip":"127.0.0.1","port":4001}',
      ...(simPortu === undefined ? {} : { simPortu }),
    });
    for (const [simPortu, hedef, govde] of [
      [true, '/a/127.0.0.1:7/b?port=7', '{"ip":"127.0.0.1","port":7}'],
      [false, '/a/127.0.0.1:4001/b?port=4001', '{"ip":"127.0.0.1","port":4001}'],
      [undefined, '/a/127.0.0.1:4001/b?port=4001', '{"ip":"127.0.0.1","port":4001}'],
    ]) {
      const d = tekDurum(belge({
        '/a': { post: { responses: { 200: { content: json({ bir: { 'x-istek': istek(simPortu), value: {} } }) } } } },
      }));
      assert.deepEqual(d.istek(7), { hedef, govde }, String(simPortu));
    }
  });
});

describe('padded bodies', () => {
  it('pads at the one marker to the exact byte count, counting UTF-8 bytes', () => {
    const govde = dolgula('{"ad":"ş","d":"…"}', 40);
    assert.equal(Buffer.byteLength(govde), 40);
    assert.match(govde, /^\{"ad":"ş","d":"a+"\}$/);
    assert.equal(dolgula('{"d":"…"}', 3), null);
    assert.equal(dolgula('{"d":"…","e":"…"}', 100), null);
    assert.equal(dolgula('{"d":1}', 100), null);
  });
});

describe('expected JSON', () => {
  it('escapes U+2028 and U+2029 as the bridge does, and nothing more', () => {
    assert.equal(koprununJsonu({ a: 'x\u2028y\u2029<&>ş\u00a0' }), '{"a":"x\\u2028y\\u2029<&>ş\u00a0"}');
  });
});

describe('values that change from run to run', () => {
  const beklenen = '{"surum":"1.0","kutuphane":{"yol":"C:\\\\a.dll"},"n":0,"sabit":"x"}\n';
  const degisen = ['/surum', '/kutuphane/yol', '/n'];

  it('takes the example value in place of each named one of the same type, and compares the rest', () => {
    const r = degisenleriYerlestir(beklenen, '{"surum":"2.5+abc","kutuphane":{"yol":"/b.dll"},"n":17,"sabit":"x"}\n', degisen);
    assert.deepEqual(r, { govde: beklenen, farklar: [] });
    const farkli = degisenleriYerlestir(beklenen, '{"surum":"2","kutuphane":{"yol":"/b"},"n":1,"sabit":"y"}\n', degisen);
    assert.notEqual(farkli.govde, beklenen);
  });

  it('reports a named value that is missing or of another type', () => {
    const r = degisenleriYerlestir(beklenen, '{"surum":3,"kutuphane":{},"n":1,"sabit":"x"}\n', degisen);
    assert.deepEqual(r.farklar, ['/surum: beklenen string, gelen number 3', '/kutuphane/yol: yanıtta yok']);
  });

  it('still tells key order and spacing apart', () => {
    const sirasiz = '{"n":1,"surum":"2","kutuphane":{"yol":"/b"},"sabit":"x"}\n';
    assert.notEqual(degisenleriYerlestir(beklenen, sirasiz, degisen).govde, beklenen);
    const bosluklu = '{"surum": "2","kutuphane":{"yol":"/b"},"n":1,"sabit":"x"}\n';
    assert.equal(degisenleriYerlestir(beklenen, bosluklu, degisen).govde, bosluklu);
  });

  it('accepts x-degisen only as pointers into a JSON example', () => {
    const b = (x, medya = 'application/json', value = { a: 1 }) => belge({
      '/a': { get: { responses: { 200: { content: { [medya]: { examples: { e: { 'x-istek': { yontem: 'GET', hedef: '/a' }, 'x-degisen': x, value } } } } } } } },
    });
    assert.deepEqual(ornekleriTopla(b(['/a'])).hatalar, []);
    assert.equal(ornekleriTopla(b(['/a'])).gruplar[0].durumlar[0].beklenen.degisen[0], '/a');
    assert.match(ornekleriTopla(b(['a'])).hatalar[0], /x-degisen JSON işaretçilerinin/);
    assert.match(ornekleriTopla(b(['/b'])).hatalar[0], /x-degisen \/b örnekte yok/);
    assert.match(ornekleriTopla(b(['/a'], 'text/plain', 'x')).hatalar[0], /yalnız JSON/);
  });
});
