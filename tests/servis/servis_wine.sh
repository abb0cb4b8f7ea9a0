#!/usr/bin/env bash
# The service under Wine's service control manager, one case per run:
#
#   servis_wine.sh durumlar|dll_yok|betikler|uzun_islem|gunluk_dongusu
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

vaka=${1:?"kullanım: servis_wine.sh durumlar|dll_yok|betikler|uzun_islem|gunluk_dongusu"}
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
  # A log size that cannot be used: one warning in the log each start, and the default.
  kur "$dizin/servis_deneme.exe" "ADDR=127.0.0.1:$port" VARNIK_GUNLUK_MB=0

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
  beklenen "geçersiz günlük boyutunun uyarıları" \
    "$(grep -c 'varnik VARNIK_GUNLUK_MB "0" geçersiz (1 ile 1024 arası MiB), 10 MiB kullanılıyor$' "$log")" 2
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

# The log's rotation in service mode at VARNIK_GUNLUK_MB=1. The log of a version that
# never rotated, larger than that, moves up whole as the first of the set; the service's
# numbered lines (servis_deneme.cpp) roll the file over twice with none lost; a second
# run rolls it over until five earlier files are all that stay, the kept lines running on
# without a gap to the newest one, which is in varnik_servis.log.
vaka_gunluk_dongusu() {
  [[ -f $bin/SDLSYNC.dll ]] || atla "SDLSYNC.dll yok ($bin); sim hedefi derlenmemiş"
  hazirla "$dizin" dll
  python3 -c '
import sys
satir, n = [], 0
while sum(map(len, satir)) <= 1258291:  # 1.2 MiB
    satir.append("eski satır %d\r\n" % n); n += 1
open(sys.argv[1], "w", encoding="utf-8", newline="").write("".join(satir))' "$dizin/varnik_servis.log"
  cp "$dizin/varnik_servis.log" "$dizin/eski.log"
  local port
  port=$(bos_port)
  baslat_uyuyan

  gunluk_turu "$port" A 2500 || return
  denetle_gunluk A 2500 3 || basarisiz "ilk turun günlük dosyaları"
  cmp -s "$dizin/eski.log" "$dizin/varnik_servis.3.log" ||
    basarisiz "eski günlük varnik_servis.3.log olarak olduğu gibi kalmadı"

  gunluk_turu "$port" B 6000 || return
  denetle_gunluk B 6000 5 || basarisiz "ikinci turun günlük dosyaları"
  [[ -e $dizin/varnik_servis.6.log ]] && basarisiz "beşten fazla eski günlük dosyası"
  grep -lq 'eski satır' "$dizin"/varnik_servis*.log && basarisiz "en eski dosya silinmedi"
  return 0
}

gunluk_turu() {  # gunluk_turu PORT ETİKET SAYI: one run of the service writing that many lines
  rm -f "$dizin/satir-yaz" "$dizin/satir-bitti"
  kur "$dizin/servis_deneme.exe" "ADDR=127.0.0.1:$1" VARNIK_GUNLUK_MB=1 "VARNIK_DENEME_GUNLUK=$2:$3"
  w sc start "$ad" >/dev/null || basarisiz "sc start"
  bekle_hal 4 30 || { basarisiz "RUNNING bildirilmedi"; return 1; }
  # Once the server answers, the service's log is the file.
  local son=$(($(date +%s) + 30))
  until [[ $(curl -s -m 2 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$1/v1/durum") == 200 ]]; do
    (($(date +%s) < son)) || { basarisiz "servisteki sunucu yanıt vermedi"; return 1; }
    sleep 0.2
  done
  : >"$dizin/satir-yaz"
  son=$(($(date +%s) + 90))
  until [[ -e $dizin/satir-bitti ]]; do
    (($(date +%s) < son)) || { basarisiz "$3 satır yazılmadı"; return 1; }
    sleep 0.2
  done
  w sc stop "$ad" >/dev/null || basarisiz "sc stop"
  bekle_hal 1 30 || basarisiz "STOPPED bildirilmedi"
  beklenen "durunca çıkış kodu" "$(cikis_kodu)" 0
  w sc delete "$ad" >/dev/null
  bekle_hal "" 15 2>/dev/null || basarisiz "servis silinmedi"
}

# denetle_gunluk ETİKET SAYI ESKİ: ESKİ earlier files and no more; none beyond 1 MiB; every
# line one of ours or of the old log; the lines of ETİKET that are kept run on without a
# gap up to SAYI-1, the newest in varnik_servis.log; those of the first run, when kept,
# come before them.
denetle_gunluk() {
  python3 - "$dizin" "$1" "$2" "$3" <<'PY'
import os, re, sys
dizin, etiket, sayi, eski = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
ad = lambda i: os.path.join(dizin, "varnik_servis.log" if i == 0 else "varnik_servis.%d.log" % i)
hata = []
for i in range(1, eski + 1):
    if not os.path.exists(ad(i)): hata.append("%s yok" % ad(i))
if os.path.exists(ad(eski + 1)): hata.append("%s var" % ad(eski + 1))
bicim = re.compile(r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d varnik (.*)$")
numaralar = []
for i in range(eski, -1, -1):
    if not os.path.exists(ad(i)): continue
    veri = open(ad(i), "rb").read()
    if len(veri) > 1024 * 1024 and not veri.startswith("eski satır".encode()):
        hata.append("%s %d bayt" % (ad(i), len(veri)))
    for satir in veri.decode("utf-8").splitlines():
        if satir.startswith("eski satır"): continue
        m = bicim.match(satir)
        if not m: hata.append("biçimsiz satır: %r" % satir[:80]); continue
        d = re.match(r"deneme (\w) (\d{6}) \.+$", m.group(1))
        if d: numaralar.append((d.group(1), int(d.group(2)), i))
kendi = [(n, i) for e, n, i in numaralar if e == etiket]
if not kendi: hata.append("%s satırı yok" % etiket)
else:
    ilk = kendi[0][0]
    if [n for n, _ in kendi] != list(range(ilk, sayi)):
        hata.append("%s satırları %d..%d arasında kesintili" % (etiket, ilk, sayi - 1))
    if kendi[-1][1] != 0: hata.append("en yeni satır varnik_servis.log içinde değil")
    if etiket == "A" and ilk != 0: hata.append("ilk turda satır kayboldu (ilki %d)" % ilk)
    print("%s: %d satır, %d..%d" % (etiket, len(kendi), ilk, sayi - 1))
onceki = [n for e, n, _ in numaralar if e != etiket]
if onceki and onceki != list(range(onceki[0], onceki[-1] + 1)):
    hata.append("önceki turun satırları kesintili")
if not re.fullmatch(r"[^%s]*%s*" % (etiket, etiket), "".join(e for e, _, _ in numaralar)):
    hata.append("önceki turun satırları sonrakilerin arasında")
for h in hata[:20]: print("BAŞARISIZ: " + h, file=sys.stderr)
sys.exit(1 if hata else 0)
PY
}

case $vaka in
  durumlar | dll_yok | betikler | uzun_islem | gunluk_dongusu) "vaka_$vaka" ;;
  *) echo "bilinmeyen vaka: $vaka" >&2; exit 2 ;;
esac

if ((hatalar)); then
  echo "$vaka: $hatalar denetim başarısız"
  exit 1
fi
echo "$vaka: geçti"
