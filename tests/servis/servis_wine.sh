#!/usr/bin/env bash
# The service under Wine's service control manager, one case per run:
#
#   servis_wine.sh durumlar|dll_yok|betikler|uzun_islem
#
# Environment (ctest sets it): VARNIK_BIN, the win32 build's bin folder (servis_deneme.exe,
# uyuyan.exe, SDLSYNC.dll); VARNIK_SERVIS_IS, a work folder of these tests that also holds
# their own Wine prefix; VARNIK_TERAZI_SIM_YOLU, the native terazi-sim (VARNIK_TERAZI_SIM,
# when set, wins).
# Exit status 0 passed, 1 failed, 77 skipped (what is missing is printed).
#
# Wine ends services.exe and its services as soon as the last ordinary process of the
# prefix has exited, so a sleeper runs for the length of a case. Every way out stops and
# deletes the service and ends what the case started, the Wine prefix's server included.
set -uo pipefail

vaka=${1:?"kullanım: servis_wine.sh durumlar|dll_yok|betikler|uzun_islem"}
kok=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=${VARNIK_BIN:?VARNIK_BIN gerekli}
is=${VARNIK_SERVIS_IS:?VARNIK_SERVIS_IS gerekli}
terazi_sim=${VARNIK_TERAZI_SIM:-${VARNIK_TERAZI_SIM_YOLU:-$kok/build/native/bin/terazi-sim}}
export VARNIK_WINEPREFIX=$is/wine
export WINEPREFIX=$VARNIK_WINEPREFIX
export WINEDEBUG=-all
ad=VarnikServis
dizin=$is/$vaka

# shellcheck source=../wine_servis_ortak.sh
source "$kok/tests/wine_servis_ortak.sh"

simdi() { date +%s.%N; }
fark() { python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$1" "$2"; }

cikis_kodu() { w sc query "$ad" | sed -n 's/^ *WIN32_EXIT_CODE *: *\([0-9]*\).*/\1/p'; }

uyuyan_pid=
sim_pid=
curl_pid=
temizle() {
  set +e
  [[ -n $curl_pid ]] && kill "$curl_pid" 2>/dev/null && wait "$curl_pid" 2>/dev/null
  if [[ -n $uyuyan_pid ]]; then
    servisi_kaldir
    kill "$uyuyan_pid" 2>/dev/null
    wait "$uyuyan_pid" 2>/dev/null
  fi
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  # Lets the server write the registry out; kills it only if it will not go.
  timeout 20 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
}
trap temizle EXIT

hazirla() {  # hazirla KLASÖR [SDLSYNC.dll ile]
  rm -rf "$1"
  mkdir -p "$1"
  cp "$bin/servis_deneme.exe" "$1/" || exit 1
  if [[ ${2:-} == dll ]]; then
    cp "$bin/SDLSYNC.dll" "$1/" || exit 1
  fi
}

baslat_uyuyan() {
  mkdir -p "$is"
  uyuyani_baslat
  servisi_kaldir  # what an earlier, interrupted run may have left behind
}

kur() {  # kur EXE [ARGÜMAN...]: installs the service with that command line (demand start)
  local komut
  komut="\"$(winyol "$1")\""
  shift
  (($#)) && komut+=" $*"
  w sc create "$ad" binPath= "$komut" start= demand >/dev/null || basarisiz "sc create"
}

log_satirlari_gecerli() {  # every line after the first N is one of ours
  local dosya=$1 atla_n=$2 satir n=0
  while IFS= read -r satir; do
    n=$((n + 1))
    ((n <= atla_n)) && continue
    [[ $satir =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ varnik\ . ]] ||
      basarisiz "günlükte biçimsiz satır $n: $satir"
  done <"$dosya"
}

# States, accepted stop, exit code 0, the server inside the service, the mode decision's
# facts as the service sees them, and the log file appended to across two runs.
vaka_durumlar() {
  [[ -f $bin/SDLSYNC.dll ]] || atla "SDLSYNC.dll yok ($bin); sim hedefi derlenmemiş"
  hazirla "$dizin" dll
  printf 'eski satır 1\r\neski satır 2\n' >"$dizin/varnik_servis.log"
  local port
  port=$(bos_port)
  baslat_uyuyan
  kur "$dizin/servis_deneme.exe" "ADDR=127.0.0.1:$port"

  w sc start "$ad" >/dev/null || basarisiz "sc start"
  bekle_hal 4 30 || basarisiz "RUNNING bildirilmedi"
  beklenen "çalışırken çıkış kodu" "$(cikis_kodu)" 0
  local yanit
  yanit=$(curl -s -m 20 -w ' %{http_code}' "http://127.0.0.1:$port/v1/terazi/bilgi")
  yanit=${yanit//$'\n'/}
  beklenen "servisteki sunucunun yanıtı" "$yanit" '{"basarili":false,"hataMesaji":"ip zorunlu"} 400'

  # Under the manager: parent services.exe, found; the decision follows the session.
  local mod
  mod=$(tr -d '\r\n' <"$dizin/mod.txt")
  [[ ${mod,,} == ebeveyn=services.exe\ bulundu=1\ oturum=* ]] || basarisiz "servisin üst süreci: $mod"
  if [[ $mod == *" oturum=0 "* ]]; then icerir "oturum 0'da karar" "$mod" "karar=servis"
  else icerir "oturum 0 dışında karar" "$mod" "karar=konsol"; fi
  # An ordinary process is never taken for a service.
  mod=$(w "$(winyol "$dizin/servis_deneme.exe")" --mod)
  [[ $mod == ebeveyn=*\ karar=konsol ]] || basarisiz "sıradan süreçte karar: $mod"

  w sc stop "$ad" >/dev/null || basarisiz "sc stop"
  bekle_hal 1 30 || basarisiz "STOPPED bildirilmedi"
  beklenen "durunca çıkış kodu" "$(cikis_kodu)" 0

  # A second run, through net, appends to the same log.
  local net
  net=$(w net start "$ad") || basarisiz "net start: $net"
  bekle_hal 4 30 || basarisiz "net start sonrası RUNNING yok"
  net=$(w net stop "$ad") || basarisiz "net stop: $net"
  bekle_hal 1 30 || basarisiz "net stop sonrası STOPPED yok"
  beklenen "ikinci duruşta çıkış kodu" "$(cikis_kodu)" 0

  local log=$dizin/varnik_servis.log
  beklenen "eski günlük satırları" "$(head -n 2 "$log")" $'eski satır 1\r\neski satır 2'
  log_satirlari_gecerli "$log" 2
  beklenen "dinleniyor satırları" \
    "$(grep -c "varnik dinleniyor 127.0.0.1:$port (SDLSYNC.dll exe ile aynı klasörde)\$" "$log")" 2
  grep -q 'servis durdu' "$log" && basarisiz "hatasız duruşta 'servis durdu' yazıldı"
}

# serve fails at once: running was already reported, then stopped with exit code 1 and
# "servis durdu: ..." in the log. The folder's name has a blank and Turkish letters, which
# the command line and the log file's path must both survive.
vaka_dll_yok() {
  local klasor="$dizin/Varnık servisi"
  hazirla "$klasor"
  baslat_uyuyan
  kur "$klasor/servis_deneme.exe"
  w sc start "$ad" >/dev/null || basarisiz "sc start"
  bekle_hal 1 30 || basarisiz "kendiliğinden durmadı"
  beklenen "çıkış kodu" "$(cikis_kodu)" 1

  local log="$klasor/varnik_servis.log"
  if [[ ! -f $log ]]; then
    basarisiz "günlük dosyası exe'nin yanında değil; $dizin altında: $(find "$dizin" -name '*.log' -printf '%P ')"
    return
  fi
  log_satirlari_gecerli "$log" 0
  local beklenen_satir
  beklenen_satir="varnik servis durdu: SDLSYNC.dll bulunamadı ($(winyol "$klasor")\\SDLSYNC.dll); exe ile aynı klasörde olmalı"
  beklenen "günlükteki satır" "$(cut -c21- "$log")" "$beklenen_satir"
}

# The operator's scripts: install and start, again (nothing changes), remove, again.
vaka_betikler() {
  [[ -f $bin/SDLSYNC.dll ]] || atla "SDLSYNC.dll yok ($bin); sim hedefi derlenmemiş"
  # "Program Files (x86)" is where such a program lives, and where batch files break.
  local klasor="$dizin/Program Files (x86)/Varnik"
  hazirla "$klasor" dll
  baslat_uyuyan
  local kur_cmd kaldir_cmd exe cikti
  kur_cmd=$(winyol "$kok/scripts/windows/servis-kur.cmd")
  kaldir_cmd=$(winyol "$kok/scripts/windows/servis-kaldir.cmd")
  exe=$(winyol "$klasor/servis_deneme.exe")
  # Wine enforces no rights and its icacls does nothing: a stand-in records what the
  # script asks of it (tests/kurulum/icacls_kaydedici.cpp).
  [[ -f $bin/icacls_kaydedici.exe ]] || atla "icacls_kaydedici.exe yok ($bin)"
  cp "$bin/icacls_kaydedici.exe" "$WINEPREFIX/drive_c/windows/system32/icacls.exe" || exit 1
  export WINEDLLOVERRIDES="mscoree,mshtml=;icacls.exe=n"
  local icacls_kaydi=$dizin/icacls.txt
  rm -f "$icacls_kaydi"
  export VARNIK_ICACLS_KAYIT
  VARNIK_ICACLS_KAYIT=$(winyol "$icacls_kaydi")

  # Wine's cmd does not honour chcp for its output, so only the ASCII words are compared.
  cikti=$(w cmd /c "$kur_cmd" "$(winyol "$dizin")\\yok.exe")
  beklenen "olmayan exe ile kur: çıkış" "$?" 1
  icerir "olmayan exe ile kur" "$cikti" "HATA: program bulunamad"
  [[ -z $(hal) ]] || basarisiz "olmayan exe için servis kuruldu"

  cikti=$(w cmd /c "$kur_cmd" "$exe")
  beklenen "kur: çıkış" "$?" 0
  icerir "kur" "$cikti" "$ad kuruldu: \"$exe\""
  icerir "kur" "$cikti" "$ad ba"
  bekle_hal 4 30 || basarisiz "kurulan servis çalışmıyor"

  local kayit
  kayit=$(w reg query 'HKLM\System\CurrentControlSet\Services\VarnikServis')
  icerir "kayıt: kendi süreci" "$kayit" "Type    REG_DWORD    0x10"
  icerir "kayıt: otomatik başlar" "$kayit" "Start    REG_DWORD    0x2"
  icerir "kayıt: tam yol, tırnaklı" "$kayit" "ImagePath    REG_SZ    \"$exe\""
  icerir "kayıt: açıklama" "$kayit" "Description    REG_SZ    Mağaza yazılımı ile ağdaki etiket terazileri"
  icerir "kayıt: görünen ad" "$kayit" "DisplayName    REG_SZ    Varnik terazi köprüsü"

  cikti=$(w cmd /c "$kur_cmd" "$exe")
  beklenen "yeniden kur: çıkış" "$?" 0
  icerir "yeniden kur" "$cikti" "$ad zaten kurulu"
  [[ $cikti == *kuruldu* ]] && basarisiz "yeniden kur yeniden kurdu: $cikti"
  beklenen "yeniden kurdan sonra durum" "$(hal)" 4

  cikti=$(w cmd /c "$kaldir_cmd")
  beklenen "kaldır: çıkış" "$?" 0
  icerir "kaldır" "$cikti" "$ad durdu."
  icerir "kaldır" "$cikti" "$ad kald"
  # A deleted service goes once its process has ended, which may take a moment.
  bekle_hal "" 15 2>/dev/null || basarisiz "kaldırdıktan sonra durum: '$(hal)' (beklenen '')"

  cikti=$(w cmd /c "$kaldir_cmd")
  beklenen "yeniden kaldır: çıkış" "$?" 0
  icerir "yeniden kaldır" "$cikti" "$ad kurulu de"

  # The folder's rights: the folder above lies outside Program Files, so it got them; one
  # inside gets none, and a refusing icacls means no service.
  beklenen "Program Files dışındaki klasörün icacls çağrıları" "$(cat "$icacls_kaydi" 2>/dev/null)" \
    "$(haklar_cagrilari "$(winyol "$klasor")")"
  local ic_klasor="$WINEPREFIX/drive_c/Program Files/Varnik Deneme"
  hazirla "$ic_klasor" dll
  rm -f "$icacls_kaydi"
  cikti=$(w cmd /c "$kur_cmd" "C:\\Program Files\\Varnik Deneme\\servis_deneme.exe")
  beklenen "Program Files içine kur: çıkış" "$?" 0
  icerir "Program Files içine kur" "$cikti" "$ad kuruldu"
  [[ -e $icacls_kaydi ]] && basarisiz "Program Files içindeki klasör için icacls çağrıldı: $(cat "$icacls_kaydi")"
  cikti=$(w cmd /c "$kaldir_cmd")
  beklenen "Program Files içinden kaldır: çıkış" "$?" 0
  bekle_hal "" 15 2>/dev/null || basarisiz "kaldırdıktan sonra durum: '$(hal)' (beklenen '')"

  rm -f "$icacls_kaydi"
  cikti=$(VARNIK_ICACLS_CIKIS=5 w cmd /c "$kur_cmd" "$exe")
  beklenen "icacls başarısızken kur: çıkış" "$?" 1
  icerir "icacls başarısızken kur" "$cikti" "HATA: klas"
  [[ -z $(hal) ]] || basarisiz "icacls başarısızken servis kuruldu"
}

# A stop while a scale operation runs: stop pending at once, and stopped only once the
# operation has ended (the scale answers after its delay, longer than the 5-second
# graceful stop).
vaka_uzun_islem() {
  [[ -f $bin/SDLSYNC.dll ]] || atla "SDLSYNC.dll yok ($bin); sim hedefi derlenmemiş"
  [[ -x $terazi_sim ]] || atla "terazi-sim yok ($terazi_sim); native ön ayarla derleyin"
  hazirla "$dizin" dll
  local gecikme=10

  "$terazi_sim" --port 0 --gecikme-ms $((gecikme * 1000)) --kayit "$dizin/terazi.jsonl" \
    >"$dizin/terazi.out" 2>&1 &
  sim_pid=$!
  local sim_port= son=$(($(date +%s) + 20))
  until [[ -n $sim_port ]]; do
    sim_port=$(sed -n 's/^terazi-sim dinliyor 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dizin/terazi.out")
    (($(date +%s) < son)) || { basarisiz "terazi-sim başlamadı: $(cat "$dizin/terazi.out")"; return; }
    [[ -n $sim_port ]] || sleep 0.1
  done

  local port
  port=$(bos_port)
  baslat_uyuyan
  kur "$dizin/servis_deneme.exe" "ADDR=127.0.0.1:$port"
  w sc start "$ad" >/dev/null || basarisiz "sc start"
  bekle_hal 4 30 || { basarisiz "RUNNING bildirilmedi"; return; }

  local t0
  t0=$(simdi)
  curl -s -m 120 -o "$dizin/yanit.json" -w '%{http_code}' \
    "http://127.0.0.1:$port/v1/terazi/bilgi?ip=127.0.0.1&port=$sim_port" >"$dizin/yanit.kod" &
  curl_pid=$!
  son=$(($(date +%s) + 30))
  until grep -q '"gorev":61' "$dizin/terazi.jsonl" 2>/dev/null; do
    (($(date +%s) < son)) || { basarisiz "istek teraziye ulaşmadı"; return; }
    sleep 0.1
  done

  w sc stop "$ad" >/dev/null || basarisiz "sc stop"
  beklenen "durdurma isteğinden hemen sonra" "$(hal)" 3
  bekle_hal 1 90 || basarisiz "STOPPED bildirilmedi"
  local sure
  sure=$(fark "$t0" "$(simdi)")
  # The operation began after t0 and lasts at least the scale's delay.
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "$sure" "$gecikme" ||
    basarisiz "servis terazi işlemi bitmeden durdu (${sure}s < ${gecikme}s)"
  beklenen "çıkış kodu" "$(cikis_kodu)" 0
  wait "$curl_pid"
  curl_pid=
  echo "isteğin yanıtı: HTTP $(cat "$dizin/yanit.kod") $(cat "$dizin/yanit.json" 2>/dev/null)"
  grep -q 'servis durdu' "$dizin/varnik_servis.log" && basarisiz "hatasız duruşta 'servis durdu' yazıldı"
}

case $vaka in
  durumlar | dll_yok | betikler | uzun_islem) "vaka_$vaka" ;;
  *) echo "bilinmeyen vaka: $vaka" >&2; exit 2 ;;
esac

if ((hatalar)); then
  echo "$vaka: $hatalar denetim başarısız"
  exit 1
fi
echo "$vaka: geçti"
