#!/usr/bin/env bash
# Peak memory of the bridge for a compressed bomb, beside that of the largest plain body:
#   1. a plain body of exactly 32 MiB ({"ip":"","dolgu":"aaa…"}), read and decoded in full;
#   2. the same body sent with Content-Encoding: gzip, opened to exactly the limit;
#   3. a gzip body of about 1 MB that opens to 1 GiB of spaces, refused at the limit.
# Each runs in a fresh process after one small request; the peak is VmHWM of that process
# (under Wine, of the Linux process that hosts varnik.exe). Prints one line per body with
# its peak above idle, and the ratio of each to the plain body's; exits 0 (a figure above
# the plain body's is a finding, not a failure).
#
#   bench/bomba_bellek.sh                          # native: build/native/bin/varnik
#   VARNIK_DIZIN=build/native-release/bin bench/bomba_bellek.sh
#   VARNIK_WINE=1 VARNIK_DIZIN=build/win32/bin bench/bomba_bellek.sh
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dizin=$(cd "${VARNIK_DIZIN:-$root/build/native/bin}" && pwd)
wine=${VARNIK_WINE:-}
program=$dizin/varnik
[[ -n $wine ]] && program=$dizin/varnik.exe
[[ -e $program ]] || { echo "bomba_bellek: $program is missing" >&2; exit 1; }

gecici=$(mktemp -d "${TMPDIR:-/tmp}/varnik-bomba.XXXXXX")
export VARNIK_WINEPREFIX=$gecici/wine
pid=
temizle() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n $wine ]] && WINEPREFIX=$VARNIK_WINEPREFIX wineserver -k 2>/dev/null
  rm -rf "$gecici"
}
trap temizle EXIT
trap 'exit 130' INT TERM
cd "$gecici"

python3 - <<'PY'
import zlib
sinir = 33554432
bas, son = b'{"ip":"","dolgu":"', b'"}'
duz = bas + b'a' * (sinir - len(bas) - len(son)) + son
open('duz.json', 'wb').write(duz)
def gzip_yaz(ad, parcalar):
    c = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: the gzip wrapper
    with open(ad, 'wb') as f:
        for p in parcalar:
            f.write(c.compress(p))
        f.write(c.flush())
gzip_yaz('duz.json.gz', [duz])
mib = b' ' * (1 << 20)
gzip_yaz('bomba.gz', (mib for _ in range(1024)))
PY

kb() { awk -v ad="$1:" '$1 == ad { print $2 }' "/proc/$2/status" 2>/dev/null; }
port=$((20000 + RANDOM % 40000))
duzTepe=
olc() {  # olc LABEL FILE [HEADER]
  local etiket=$1 govde=$2 baslik=${3:-X-Yok: 1} bos tepe durum
  if [[ -n $wine ]]; then
    ADDR=127.0.0.1:$port "$root/scripts/wine-run" "$program" 2>>varnik.log &
  else
    ADDR=127.0.0.1:$port "$program" 2>>varnik.log &
  fi
  pid=$!
  for _ in $(seq 1 1800); do
    [[ $(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/v1/durum") == 200 ]] && break
    sleep 0.1
  done
  curl -s -o /dev/null -X DELETE --data-binary '{}' "http://127.0.0.1:$port/v1/terazi/urunler"
  sleep 0.5
  # Under Wine the program is a child of the wine-run script, and a fresh prefix may hold
  # more than one process started as this executable (other trees' varnik.exe may run
  # beside it too): each candidate is measured and the one that grew counts.
  local adaylar=$pid
  if [[ -n $wine ]]; then
    adaylar=
    for p in $(pgrep -f "$program"); do
      [[ $(tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | head -n 1) == "$program" ]] && adaylar+=" $p"
    done
  fi
  declare -A bosta=()
  for p in $adaylar; do bosta[$p]=$(kb VmRSS "$p"); done
  durum=$(curl -s -o yanit.json -w '%{http_code}' --max-time 300 -X POST -H 'Content-Type: application/json' \
    -H "$baslik" --data-binary @"$govde" "http://127.0.0.1:$port/v1/terazi/urunler")
  local ustu=-1
  for p in $adaylar; do
    local t=$(kb VmHWM "$p")
    [[ -n $t && -n ${bosta[$p]} ]] && ((t - bosta[$p] > ustu)) && { ustu=$((t - bosta[$p])); tepe=$t; bos=${bosta[$p]}; }
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  [[ -n $wine ]] && WINEPREFIX=$VARNIK_WINEPREFIX wineserver -k 2>/dev/null
  [[ -z $duzTepe ]] && duzTepe=$ustu
  printf '%s: body %s bytes, HTTP %s %s; VmHWM %s KiB, idle %s KiB, peak above idle %s KiB = %s of the plain body'"'"'s\n' \
    "$etiket" "$(stat -c %s "$govde")" "$durum" "$(head -c 160 yanit.json)" "$tepe" "$bos" "$ustu" \
    "$(python3 -c "print(f'{$ustu / $duzTepe:.2f}x')")"
  port=$((port + 1))
}
olc "plain 32 MiB" duz.json
olc "gzip, opens to 32 MiB" duz.json.gz "Content-Encoding: gzip"
olc "gzip bomb, opens to 1 GiB" bomba.gz "Content-Encoding: gzip"
exit 0
