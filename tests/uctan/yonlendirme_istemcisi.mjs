// The same back office in Node's fetch: the send, redirected with 308, arrives with its
// body. Arguments: the bridge's port, terazi-sim's port.
const [kopru, terazi] = process.argv.slice(2);
const taban = `http://127.0.0.1:${kopru}/`;
const y = await fetch(taban + "/v1/terazi/urunler", {
  method: "POST",
  headers: { "Content-Type": "application/json" },
  body: JSON.stringify({ ip: "127.0.0.1", port: Number(terazi), urunler: [{ pluNo: "309", ad: "Node Ürünü" }] }),
});
const metin = await y.text();
if (!y.redirected || y.status !== 200 || metin !== '{"basarili":true,"islenenKayitSayisi":1}\n') {
  console.log(`${y.redirected} ${y.status} ${metin}`);
  process.exit(1);
}
