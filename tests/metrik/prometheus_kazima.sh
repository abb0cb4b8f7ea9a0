#!/usr/bin/env bash
# The real program's "GET /metrics" as a chain's monitoring reads it, one case per run:
#
#   prometheus_kazima.sh anahtarsiz|anahtarli
#
# After a send that succeeds, a stored delivery to a scale that does not answer and a
# body that cannot be read, the text is checked by promtool and for those three; HEAD
# answers like GET; then a Prometheus server on loopback scrapes it until `up` is 1 and
# holds at least five varnik_ series. With a key (anahtarli) a scrape without it is
# refused 401 and the server scrapes with its `authorization` setting.
#
# Environment (ctest sets it): VARNIK_BIN, the native build's bin folder (varnik,
# SDLSYNC.dll, terazi-sim). Exit status 0 passed, 1 failed, 77 skipped (what is missing
# is printed). Every way out ends what the case started and removes its folder.
set -uo pipefail

vaka=${1:?"kullanım: prometheus_kazima.sh anahtarsiz|anahtarli"}
bin=${VARNIK_BIN:?VARNIK_BIN gerekli}
for arac in promtool prometheus curl python3; do
  command -v "$arac" >/dev/null || { echo "ATLANDI ($vaka): $arac yok (scripts/setup kurar)"; exit 77; }
done

hatalar=0
basarisiz() {
  echo "BAŞARISIZ: $*" >&2
  hatalar=$((hatalar + 1))
}
beklenen() {  # beklenen AÇIKLAMA GERÇEK BEKLENEN
  [[ $2 == "$3" ]] || basarisiz "$1: '$2' (beklenen '$3')"
}
satir_var() {  # satir_var AÇIKLAMA METİN SATIR: the text has exactly this line
  grep -qxF -- "$3" <<<"$2" || basarisiz "$1: '$3' satırı yok"
}

is=$(mktemp -d "${TMPDIR:-/tmp}/varnik-prometheus.XXXXXX")
pidler=()
temizle() {
  local p
  for p in "${pidler[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$is"
}
trap temizle EXIT

bos_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

bekle_satir() {  # bekle_satir DOSYA DESEN SANİYE: the first match of the sed pattern
  local son=$(($(date +%s) + $3)) d
  while (($(date +%s) < son)); do
    d=$(sed -n "$2" "$1" 2>/dev/null | head -n 1)
    [[ -n $d ]] && { echo "$d"; return 0; }
    sleep 0.1
  done
  return 1
}

anahtar=
yetki=()
if [[ $vaka == anahtarli ]]; then
  anahtar=metrik-anahtari-0123456789abcdef
  yetki=(-H "Authorization: Bearer $anahtar")
elif [[ $vaka != anahtarsiz ]]; then
  echo "bilinmeyen vaka: $vaka" >&2
  exit 2
fi

"$bin/terazi-sim" --port 0 >"$is/terazi.out" 2>&1 &
pidler+=($!)
terazi=$(bekle_satir "$is/terazi.out" 's/^terazi-sim dinliyor 127\.0\.0\.1:\([0-9]*\).*/\1/p' 20) ||
  { echo "terazi-sim başlamadı: $(cat "$is/terazi.out")" >&2; exit 1; }

port=$(bos_port)
kopru=http://127.0.0.1:$port
mkdir -p "$is/veri"
ADDR=127.0.0.1:$port VARNIK_VERI=$is/veri VARNIK_ANAHTAR=$anahtar "$bin/varnik" >"$is/varnik.out" 2>&1 &
pidler+=($!)
son=$(($(date +%s) + 20))
until [[ $(curl -s -o /dev/null -w '%{http_code}' "${yetki[@]}" "$kopru/v1/durum") == 200 ]]; do
  (($(date +%s) < son)) || { echo "köprü başlamadı: $(cat "$is/varnik.out")" >&2; exit 1; }
  sleep 0.1
done

# A send that succeeds, a delivery stored for a scale nobody listens at, a broken body.
sessiz=$(bos_port)
urun='"urunler":[{"pluNo":"1","ad":"Elma","fiyat":"12.5"}]'
beklenen "gönderim" "$(curl -s -o /dev/null -w '%{http_code}' "${yetki[@]}" -X POST \
  -d "{\"ip\":\"127.0.0.1\",\"port\":$terazi,$urun}" "$kopru/v1/terazi/urunler")" 200
beklenen "saklanan teslim" "$(curl -s -o /dev/null -w '%{http_code}' "${yetki[@]}" -X POST \
  -H 'Prefer: respond-async' -d "{\"ip\":\"127.0.0.1\",\"port\":$sessiz,$urun}" "$kopru/v1/terazi/urunler")" 202
beklenen "bozuk gövde" "$(curl -s -o /dev/null -w '%{http_code}' "${yetki[@]}" -X POST -d '{bozuk' \
  "$kopru/v1/terazi/urunler")" 400

if [[ -n $anahtar ]]; then
  beklenen "anahtarsız kazıma" "$(curl -s -o /dev/null -w '%{http_code}' "$kopru/metrics")" 401
  beklenen "yanlış anahtarla kazıma" "$(curl -s -o /dev/null -w '%{http_code}' \
    -H 'Authorization: Bearer yanlis-anahtar-0123456789' "$kopru/metrics")" 401
fi

kod=$(curl -s -D "$is/basliklar" -o "$is/metrikler" -w '%{http_code}' "${yetki[@]}" "$kopru/metrics")
beklenen "GET /metrics" "$kod" 200
beklenen "içerik türü" "$(sed -n 's/^Content-Type: \(.*\)\r$/\1/Ip' "$is/basliklar")" \
  'text/plain; version=0.0.4; charset=utf-8'
denetim=$(promtool check metrics <"$is/metrikler" 2>&1)
beklenen "promtool check metrics çıkışı" "$?" 0
beklenen "promtool check metrics çıktısı" "$denetim" ""
metin=$(cat "$is/metrikler")
satir_var "gönderim sayacı" "$metin" 'varnik_operations_total{operation="urunGonder",outcome="basarili"} 1'
satir_var "bekleyen teslim" "$metin" 'varnik_deliveries_waiting 1'
satir_var "terazinin bekleyen teslimi" "$metin" "varnik_scale_deliveries_waiting{scale=\"127.0.0.1:$sessiz\"} 1"
satir_var "bozuk gövdenin reddi" "$metin" 'varnik_refused_requests_total{status="400"} 1'
if [[ -n $anahtar ]]; then
  satir_var "anahtarsız kazımaların reddi" "$metin" 'varnik_refused_requests_total{status="401"} 2'
fi
satir_var "kütüphane" "$metin" 'varnik_library_loaded 1'
grep -q '^varnik_build_info{version="[^"]\+"} 1$' <<<"$metin" || basarisiz "varnik_build_info satırı yok"
satir_var "gönderimin süresi" "$metin" 'varnik_operation_duration_seconds_count{operation="urunGonder"} 1'

# HEAD: the same status and headers, no body.
kod=$(curl -s -I -o "$is/bas_basliklar" -w '%{http_code}' "${yetki[@]}" "$kopru/metrics")
beklenen "HEAD /metrics" "$kod" 200
beklenen "HEAD içerik türü" "$(sed -n 's/^Content-Type: \(.*\)\r$/\1/Ip' "$is/bas_basliklar")" \
  'text/plain; version=0.0.4; charset=utf-8'

# A Prometheus server of the case's own, scraping every second.
pport=$(bos_port)
{
  echo 'global:'
  echo '  scrape_interval: 1s'
  echo '  scrape_timeout: 1s'
  echo 'scrape_configs:'
  echo '  - job_name: varnik'
  if [[ -n $anahtar ]]; then
    echo '    authorization:'
    echo '      type: Bearer'
    echo "      credentials: $anahtar"
  fi
  echo '    static_configs:'
  echo "      - targets: ['127.0.0.1:$port']"
} >"$is/prometheus.yml"
prometheus --config.file="$is/prometheus.yml" --storage.tsdb.path="$is/tsdb" \
  --web.listen-address="127.0.0.1:$pport" >"$is/prometheus.out" 2>&1 &
pidler+=($!)

sorgu() {  # sorgu PROMQL: the first result's value, empty while there is none
  curl -s -m 2 --data-urlencode "query=$1" "http://127.0.0.1:$pport/api/v1/query" | python3 -c '
import json, sys
try:
    r = json.load(sys.stdin)["data"]["result"]
    print(r[0]["value"][1] if r else "")
except Exception:
    print("")'
}
son=$(($(date +%s) + 30))
up=
until [[ $up == 1 ]]; do
  (($(date +%s) < son)) || break
  sleep 0.5
  up=$(sorgu 'up{job="varnik"}')
done
beklenen "Prometheus'un up değeri" "$up" 1
seriler=$(sorgu 'count(count by (__name__) ({__name__=~"varnik_.+", job="varnik"}))')
python3 -c 'import sys; sys.exit(0 if sys.argv[1] and int(sys.argv[1]) >= 5 else 1)' "$seriler" ||
  basarisiz "Prometheus'ta varnik_ serisi '${seriler}' (en az 5 beklenir)"
echo "Prometheus: up=$up, varnik_ adları: $seriler"

if ((hatalar)); then
  echo "--- varnik ---"; cat "$is/varnik.out"
  echo "--- prometheus ---"; tail -n 20 "$is/prometheus.out"
  echo "$vaka: $hatalar denetim başarısız"
  exit 1
fi
echo "$vaka: geçti"
