# Shell helpers shared by the Wine service-manager tests (tests/servis, tests/kurulum).
# Sourced, not run. Expects: kok (repository root), is (the case's work folder), vaka
# (the case's name) and ad (the service name).

hatalar=0
basarisiz() {
  echo "BAŞARISIZ: $*" >&2
  hatalar=$((hatalar + 1))
}

atla() {
  echo "ATLANDI ($vaka): $*"
  exit 77
}

beklenen() {  # beklenen AÇIKLAMA GERÇEK BEKLENEN
  [[ $2 == "$3" ]] || basarisiz "$1: '$2' (beklenen '$3')"
}

icerir() {  # icerir AÇIKLAMA METİN PARÇA
  [[ $2 == *"$3"* ]] || basarisiz "$1: '$3' yok; çıktı: $2"
}

# A Windows program's output without CRs; the program's exit status. The output goes
# through a file, not a pipe: a Wine process may start services.exe, which then holds on
# to its standard handles for as long as the prefix lives.
w() {
  local rc
  "$kok/scripts/wine-run" "$@" >"$is/w.$$.out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$is/w.$$.out"
  rm -f "$is/w.$$.out"
  return $rc
}

# A Windows program's output without CRs; the program's exit status. The output goes
# through a file, not a pipe: a Wine process may start services.exe, which then holds on
# to its standard handles for as long as the prefix lives.
winyol() {  # Wine shows / as drive Z:
  local p=${1//\//\\}
  printf 'Z:%s' "$p"
}

# A Windows program's output without CRs; the program's exit status. The output goes
# through a file, not a pipe: a Wine process may start services.exe, which then holds on
# to its standard handles for as long as the prefix lives.
bos_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The service's state and exit code as the manager reports them; empty when not installed.
hal() { w sc query "$ad" | sed -n 's/^ *STATE *: *\([0-9]*\).*/\1/p'; }

bekle_hal() {  # bekle_hal HAL SANİYE
  local son=$(($(date +%s) + $2)) h
  while (($(date +%s) < son)); do
    h=$(hal)
    [[ $h == "$1" ]] && return 0
    sleep 0.2
  done
  echo "durum $1 gelmedi; son durum '${h:-yok}'" >&2
  return 1
}

servisi_kaldir() {
  if [[ -n $(hal) ]]; then
    w sc stop "$ad" >/dev/null
    bekle_hal 1 90 >/dev/null 2>&1
    w sc delete "$ad" >/dev/null
  fi
}

# Starts the sleeper (uyuyan.exe from $bin) that keeps the prefix, and with it the service
# manager, alive for the length of a case; sets uyuyan_pid and waits until the manager
# answers. The first Wine run makes the prefix, before anything runs alongside.
uyuyani_baslat() {
  w cmd /c ver >/dev/null || { echo "Wine çalışmıyor" >&2; exit 1; }
  "$kok/scripts/wine-run" "$(winyol "$bin/uyuyan.exe")" 300 >/dev/null 2>&1 </dev/null &
  uyuyan_pid=$!
  local son=$(($(date +%s) + 60))
  until [[ $(w sc query PlugPlay) == *SERVICE_NAME* ]]; do
    (($(date +%s) < son)) || { echo "Wine'ın servis yöneticisi yanıt vermedi" >&2; exit 1; }
    sleep 0.5
  done
}

# The three icacls calls with which the installer and servis-kur.cmd set the rights of
# a folder outside Program Files, as the stand-in icacls records them.
haklar_cagrilari() {  # haklar_cagrilari KLASÖR_WIN: the three calls, one a line
  printf '%s\n' \
    "\"$1\" /setowner *S-1-5-32-544 /T /C /Q" \
    "\"$1\" /reset /T /C /Q" \
    "\"$1\" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q"
}
