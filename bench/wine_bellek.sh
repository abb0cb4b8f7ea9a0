#!/usr/bin/env bash
# Peak memory of the 32-bit varnik.exe under Wine for the two largest kinds of send, each
# as a multiple of its body, against terazi-sim on 127.0.0.1:
#   1. the largest legal body of minimal products: 33,554,431 bytes of {"pluNo":"1"}
#      (2.4 million products);
#   2. a realistic body of 31 MiB (govde-yaz: Turkish names, prices, optional keys);
# each also as a stored delivery (Prefer: respond-async), the peak then covering the 202
# and the delivery that follows it, against the synchronous send's peak.
# Each runs in a fresh process: a small send first (agent started, every path touched
# once), its resident size then as "idle", then the big send; the peak is VmHWM of the
# Linux process that hosts varnik.exe, an approximation of its peak working set (Wine
# maps the Windows process onto that one process; the figure includes Wine's own
# mappings, which the idle size holds too). Prints one line per body and exits 0 (a
# missed target is a finding, not a failure).
#
#   bench/wine_bellek.sh                 # builds nothing; needs the two trees below
#   VARNIK_WIN32_DIZIN=build/win32       # varnik.exe and SDLSYNC.dll (win32 preset)
#   VARNIK_NATIVE_DIZIN=build/native-release   # terazi-sim and govde-yaz
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
win32=$(cd "${VARNIK_WIN32_DIZIN:-$root/build/win32}" && pwd)/bin
native=$(cd "${VARNIK_NATIVE_DIZIN:-$root/build/native-release}" && pwd)/bin
for f in "$win32/varnik.exe" "$win32/SDLSYNC.dll" "$native/terazi-sim" "$native/govde-yaz"; do
  [[ -e $f ]] || { echo "wine_bellek: $f is missing (build the win32 and native-release presets)" >&2; exit 1; }
done

gecici=$(mktemp -d "${TMPDIR:-/tmp}/varnik-wine-bellek.XXXXXX")
export VARNIK_WINEPREFIX=$gecici/wine
pidler=()
temizle() {
  for p in "${pidler[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pidler[@]}"; do wait "$p" 2>/dev/null; done
  WINEPREFIX=$VARNIK_WINEPREFIX wineserver -k 2>/dev/null
  rm -rf "$gecici"
}
trap temizle EXIT
trap 'exit 130' INT TERM
cd "$gecici"
hesap() { python3 "$root/bench/hesap.py" "$@"; }
kb() { awk -v ad="$1:" '$1 == ad { print $2 }' "/proc/$2/status" 2>/dev/null; }

"$native/terazi-sim" --port 0 >"$gecici/terazi.out" 2>&1 &
sim_pid=$!
pidler+=("$sim_pid")
for _ in $(seq 1 100); do
  sim_port=$(grep -o '127\.0\.0\.1:[0-9]*' "$gecici/terazi.out" 2>/dev/null | head -n 1 | cut -d: -f2)
  [[ -n $sim_port ]] && break
  sleep 0.05
done
[[ -n ${sim_port:-} ]] || { echo "wine_bellek: terazi-sim did not start" >&2; exit 1; }

# The minimal-products body, padded with JSON white space to exactly one byte under 32 MiB.
python3 - "$sim_port" >"$gecici/kucuk.json" <<'PY'
import sys
hedef = 33554431
bas = '{"ip":"127.0.0.1","port":%s,"urunler":[' % sys.argv[1]
urun, son = '{"pluNo":"1"}', ']}'
n = (hedef - len(bas) - len(son) + 1) // (len(urun) + 1)
govde = bas + ','.join([urun] * n) + son
sys.stdout.write(govde + ' ' * (hedef - len(govde)))
sys.stderr.write('%d products\n' % n)
PY
"$native/govde-yaz" --bayt 32505856 --port "$sim_port" >"$gecici/gercekci.json" 2>"$gecici/gercekci.say"
"$native/govde-yaz" --urun 2 --port "$sim_port" >"$gecici/iki.json" 2>/dev/null

port=$((20000 + RANDOM % 40000))
olc() {  # olc LABEL BODY TARGET [saklanan]: sets tepe (peak KiB)
  local etiket=$1 govde=$2 hedef=$3 saklanan=${4:-} pid durum bos bayt sure
  local veri=$gecici/veri-$port
  mkdir -p "$veri"
  VARNIK_VERI="Z:$veri" ADDR=127.0.0.1:$port "$root/scripts/wine-run" "$win32/varnik.exe" 2>>"$gecici/varnik.log" &
  pid=$!
  pidler+=("$pid")
  local url=http://127.0.0.1:$port/v1/terazi/urunler
  for _ in $(seq 1 1800); do
    # Any answer: "/" is the status page now, no longer a 404.
    [[ $(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/v1/durum") == 200 ]] && break
    sleep 0.1
  done
  curl -s -o /dev/null -X POST -H 'Content-Type: application/json' --data-binary @"$gecici/iki.json" "$url"
  sleep 0.5
  bos=$(kb VmRSS "$pid")
  bayt=$(stat -c %s "$govde")
  local bas=$(date +%s%3N)
  local tercih=()
  [[ -n $saklanan ]] && tercih=(-H 'Prefer: respond-async')
  durum=$(curl -s -o "$gecici/yanit.json" -w '%{http_code}' --max-time 300 -X POST "${tercih[@]}" \
    -H 'Content-Type: application/json' --data-binary @"$govde" "$url")
  if [[ -n $saklanan ]]; then
    # The delivery that follows the 202, to its end.
    local is=http://127.0.0.1:$port/v1/isler/$(sed -n 's/.*"isNo":"\([0-9]*\)".*/\1/p' "$gecici/yanit.json")
    for _ in $(seq 1 3000); do
      curl -s "$is" >"$gecici/is.json"
      grep -q '"durum":"\(tamamlandi\|basarisiz\)"' "$gecici/is.json" && break
      sleep 0.1
    done
    durum="$durum, then $(sed -n 's/.*"durum":"\([a-z]*\)".*"sonuc".*/\1/p' "$gecici/is.json")"
  fi
  sure=$(hesap oran "$(hesap fark "$(date +%s%3N)" "$bas")" 1000)
  tepe=$(kb VmHWM "$pid")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  local govdeKib=$(hesap kib "$bayt")
  printf '%s: HTTP %s %s, body %s bytes, %s s; VmHWM %s KiB, idle %s KiB; peak above idle / body %sx (target <= %sx), peak / body %sx\n' \
    "$etiket" "$durum" "$(head -c 200 "$gecici/yanit.json")" "$bayt" "$sure" "$tepe" "$bos" \
    "$(hesap oran "$(hesap fark "$tepe" "$bos")" "$govdeKib")" "$hedef" "$(hesap oran "$tepe" "$govdeKib")"
  port=$((port + 1))
}
kucukSayi=$(python3 -c "print(open('$gecici/kucuk.json').read().count('pluNo'))")
gercekciSayi=$(cut -d' ' -f1 "$gecici/gercekci.say")
olc "minimal products ($kucukSayi)" "$gecici/kucuk.json" 6
kucukTepe=$tepe
olc "minimal products ($kucukSayi), stored delivery" "$gecici/kucuk.json" 6 saklanan
echo "  stored delivery's peak / synchronous send's peak: $(hesap oran "$tepe" "$kucukTepe")x (target <= 1x)"
olc "realistic products ($gercekciSayi)" "$gecici/gercekci.json" 3
gercekciTepe=$tepe
olc "realistic products ($gercekciSayi), stored delivery" "$gecici/gercekci.json" 3 saklanan
echo "  stored delivery's peak / synchronous send's peak: $(hesap oran "$tepe" "$gercekciTepe")x (target <= 1x)"
grep -v '^$' "$gecici/varnik.log" | tail -n 5 | sed 's/^/varnik.exe: /'
exit 0
