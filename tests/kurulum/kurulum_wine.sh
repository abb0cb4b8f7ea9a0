#!/usr/bin/env bash
# The installer and uninstaller under Wine, each case in a fresh Wine prefix of its own:
#
#   kurulum_wine.sh urun|servis|haklar
#
# urun: the product installer (varnik.exe), silent, into the default folder under Program
#   Files, without SDLSYNC.dll: files, service and list entry in place, the service left
#   stopped; then a silent uninstall with /HEPSI takes the library and log along.
# servis: the installer built with the test service (servis_deneme.exe in varnik.exe's
#   place: under Wine a service runs in session 1, where varnik.exe rightly picks console
#   mode and Wine's manager gives up on it after its start timeout): without the library
#   the service is registered and not started; with the library put in and the installer
#   run again it is started and answers HTTP on 127.0.0.1; an upgrade stops
#   it, replaces the exe, keeps the log and the library and starts it again; a silent
#   uninstall removes service and program and keeps the log and the library.
# haklar: the rights the installer sets on a folder outside Program Files (vaka_haklar).
#
# Environment (ctest sets it): VARNIK_DERLEME, the win32 build (bin/ holds varnik.exe,
# servis_deneme.exe, uyuyan.exe, SDLSYNC.dll); VARNIK_KURULUM_IS, a work folder.
# Exit status 0 passed, 1 failed, 77 skipped (what is missing is printed).
#
# Wine ends services.exe, and the services it started, once the last ordinary process
# of the prefix has exited, so a sleeper runs for the length of a case. Every way out
# stops and deletes the service and ends the sleeper and the prefix's server.
set -uo pipefail

vaka=${1:?"kullanım: kurulum_wine.sh urun|servis|haklar"}
kok=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
derleme=${VARNIK_DERLEME:?VARNIK_DERLEME gerekli}
bin=$derleme/bin
is=${VARNIK_KURULUM_IS:?VARNIK_KURULUM_IS gerekli}/$vaka
export VARNIK_WINEPREFIX=$is/wine
export WINEPREFIX=$VARNIK_WINEPREFIX
export WINEDEBUG=-all
ad=VarnikServis
kaldirma_anahtari='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnik'
servis_anahtari='HKLM\System\CurrentControlSet\Services\VarnikServis'

# shellcheck source=../wine_servis_ortak.sh
source "$kok/tests/wine_servis_ortak.sh"
dosya_var() { [[ -f $2 ]] || basarisiz "$1: $2 yok"; }
dosya_yok() { [[ ! -e $2 ]] || basarisiz "$1: $2 kaldı"; }

command -v makensis >/dev/null 2>&1 || atla "makensis yok (Debian paketi nsis; scripts/setup kurar)"

# A registry key as regedit text (UTF-8, no CRs): reg query prints through the ANSI code
# page, which would garble the Turkish letters.
kayit() {
  rm -f "$is/kayit.reg"
  w reg export "$1" "$(winyol "$is/kayit.reg")" /y >/dev/null || return 1
  iconv -f UTF-16 -t UTF-8 "$is/kayit.reg" | tr -d '\r'
}

uyuyan_pid=
temizle() {
  set +e
  if [[ -n $uyuyan_pid ]]; then
    servisi_kaldir
    kill "$uyuyan_pid" 2>/dev/null
    wait "$uyuyan_pid" 2>/dev/null
  fi
  timeout 20 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
}
trap temizle EXIT

taze_onek() {  # a fresh prefix with a sleeper in it and the service manager answering
  wineserver -k 2>/dev/null
  rm -rf "$is"
  mkdir -p "$is"
  uyuyani_baslat
}

paketle() {  # paketle ÇIKTI [--test-exe EXE]
  local cikti=$1
  shift
  "$kok/scripts/package" --build-dir "$derleme" --no-build --output "$cikti" "$@" \
    >"$is/package.out" 2>&1 || { cat "$is/package.out" >&2; echo "kurulum derlenemedi" >&2; exit 1; }
}

# The uninstaller copies itself away and runs the copy, so its own process ends at once;
# the list entry is the last thing it removes.
kaldir() {  # kaldir KLASÖR_WIN [ARGÜMAN...]: runs the uninstaller and waits for it
  local klasor=$1
  shift
  w "$klasor\\kaldir.exe" /S "$@" >/dev/null
  beklenen "kaldırıcının çıkış kodu" "$?" 0
  local son=$(($(date +%s) + 120))
  while w reg query "$kaldirma_anahtari" >/dev/null; do
    (($(date +%s) < son)) || { basarisiz "kaldırma bitmedi (programlar listesinde duruyor)"; return 1; }
    sleep 0.5
  done
}

program_dosyalari=(varnik.exe kaldir.exe BENIOKU.txt windows-servis.md)

vaka_urun() {
  [[ -f $bin/varnik.exe ]] || atla "varnik.exe yok ($bin)"
  taze_onek
  local kurulum=$is/varnik-kurulum.exe
  paketle "$kurulum"
  local klasor="$WINEPREFIX/drive_c/Program Files/Varnik"
  local klasor_win='C:\Program Files\Varnik'

  # A listen address that would be lost or mangled stops the installer before it
  # changes anything.
  local adres
  # So does an access key the program would refuse or the registry value could not carry.
  for adres in "/ADDR=127.0.0.1 :3005" "/ADDR=" "/ADDR=127.0.0.1:3005\"" "/ANAHTAR=kisa-anahtar" "/ANAHTAR=" \
    "/ANAHTAR=yeterince-uzun-ama\\ters-bolulu" "/ANAHTAR=yeterince-uzun-anahtar-ama-\"tirnakli"; do
    w "$(winyol "$kurulum")" /S "$adres" >/dev/null
    beklenen "kurulum $adres: çıkış kodu" "$?" 2
    dosya_yok "kurulum $adres" "$klasor"
    [[ -z $(hal) ]] || basarisiz "kurulum $adres servisi kaydetti"
  done

  w "$(winyol "$kurulum")" /S >/dev/null
  beklenen "kurulumun çıkış kodu" "$?" 0
  local f
  for f in "${program_dosyalari[@]}"; do dosya_var "kurulan dosya" "$klasor/$f"; done
  dosya_yok "üreticinin kütüphanesi kurulumla gelmemeli" "$klasor/SDLSYNC.dll"
  dosya_yok "başlamayan servisin günlüğü" "$klasor/varnik_servis.log"

  # It is the program: run in a console beside no library, it says what is missing.
  local cikti
  cikti=$(w "$klasor_win\\varnik.exe")
  beklenen "kurulan varnik.exe'nin çıkış kodu" "$?" 1
  icerir "kurulan varnik.exe" "$cikti" "SDLSYNC.dll bulunamadı (C:\\Program Files\\Varnik\\SDLSYNC.dll)"

  beklenen "kütüphanesiz servis başlatılmamalı" "$(hal)" 1
  local k
  k=$(kayit "$servis_anahtari") || basarisiz "servis kaydı yok"
  icerir "servis: kendi süreci" "$k" '"Type"=dword:00000010'
  icerir "servis: otomatik başlar" "$k" '"Start"=dword:00000002'
  icerir "servis: tam yol, tırnaklı" "$k" '"ImagePath"="\"C:\\Program Files\\Varnik\\varnik.exe\""'
  icerir "servis: görünen ad" "$k" '"DisplayName"="Varnik terazi köprüsü"'
  icerir "servis: açıklama" "$k" '"Description"="Mağaza yazılımı ile ağdaki etiket terazileri'
  [[ $k == *'"Environment"'* ]] && basarisiz "/ADDR verilmeden Environment yazıldı"

  k=$(kayit "$kaldirma_anahtari") || basarisiz "programlar listesinde yok"
  icerir "liste: ad" "$k" '"DisplayName"="Varnik terazi köprüsü"'
  icerir "liste: kaldırıcı" "$k" '"UninstallString"="\"C:\\Program Files\\Varnik\\kaldir.exe\""'
  icerir "liste: sessiz kaldırıcı" "$k" '"QuietUninstallString"="\"C:\\Program Files\\Varnik\\kaldir.exe\" /S"'
  icerir "liste: klasör" "$k" '"InstallLocation"="C:\\Program Files\\Varnik"'

  # What the shop adds later goes too when asked for.
  cp "$bin/SDLSYNC.dll" "$klasor/" 2>/dev/null || : >"$klasor/SDLSYNC.dll"
  printf 'eski satır\r\n' >"$klasor/varnik_servis.log"
  printf 'daha eski satır\r\n' >"$klasor/varnik_servis.1.log"
  printf 'en eski satır\r\n' >"$klasor/varnik_servis.5.log"
  kaldir "$klasor_win" /HEPSI || return
  # A deleted service goes once its process has ended, which may take a moment.
  bekle_hal "" 15 2>/dev/null || basarisiz "kaldırdıktan sonra servis: '$(hal)' (beklenen '')"
  dosya_yok "/HEPSI ile kaldırınca klasör" "$klasor"
}

vaka_servis() {
  [[ -f $bin/SDLSYNC.dll ]] || atla "SDLSYNC.dll yok ($bin); sim hedefi derlenmemiş"
  [[ -f $bin/servis_deneme.exe ]] || atla "servis_deneme.exe yok ($bin)"
  taze_onek
  local kurulum=$is/kurulum-1.exe yeni_kurulum=$is/kurulum-2.exe
  # Without its debug information the test service packs ten times faster.
  local eski=$is/eski.exe yeni=$is/yeni.exe
  i686-w64-mingw32-strip -o "$eski" "$bin/servis_deneme.exe" || { basarisiz "strip"; return; }
  paketle "$kurulum" --test-exe "$eski"
  # The upgrade's exe differs from the first by bytes past the image, which Windows
  # ignores; that tells the two apart once installed.
  cp "$eski" "$yeni"
  printf 'varnik-yukseltme-%s' "$$" >>"$yeni"
  paketle "$yeni_kurulum" --test-exe "$yeni"

  local klasor=$WINEPREFIX/drive_c/VarnikDeneme klasor_win='C:\VarnikDeneme'
  mkdir -p "$klasor"
  printf 'eski satır 1\r\neski satır 2\n' >"$klasor/varnik_servis.log"
  local port
  port=$(bos_port)

  # Without the library: registered, not started (the test service would have written
  # mod.txt and a "servis durdu" line the moment it ran).
  # /D= comes last and unquoted, so this folder has no blank (the other case's has).
  w "$(winyol "$kurulum")" /S "/ADDR=127.0.0.1:$port" "/D=$klasor_win" >/dev/null
  beklenen "kütüphanesiz kurulumun çıkış kodu" "$?" 0
  local f
  for f in "${program_dosyalari[@]}"; do dosya_var "kurulan dosya" "$klasor/$f"; done
  cmp -s "$eski" "$klasor/varnik.exe" || basarisiz "kurulan exe paketteki değil"
  beklenen "kütüphanesiz servis" "$(hal)" 1
  sleep 1
  dosya_yok "kütüphanesiz servis çalıştırılmış" "$klasor/mod.txt"
  beklenen "kütüphanesiz kurulumdan sonra günlük" "$(cat "$klasor/varnik_servis.log")" $'eski satır 1\r\neski satır 2'

  # The library put in afterwards and the installer run again: now it starts.
  cp "$bin/SDLSYNC.dll" "$klasor/"
  w "$(winyol "$kurulum")" /S "/ADDR=127.0.0.1:$port" "/ANAHTAR=kurulum-anahtari-4c2e9f7a" "/D=$klasor_win" >/dev/null
  beklenen "kütüphaneyle kurulumun çıkış kodu" "$?" 0
  bekle_hal 4 30 || basarisiz "kütüphane varken servis çalışmıyor"
  local yanit
  yanit=$(curl -s -m 20 -w ' %{http_code}' "http://127.0.0.1:$port/v1/terazi/bilgi")
  beklenen "kurulan servisin yanıtı" "${yanit//$'\n'/}" '{"basarili":false,"hataMesaji":"ip zorunlu"} 400'
  local k
  k=$(w reg query "$servis_anahtari" /v Environment)
  icerir "servisin dinleme adresi" "$k" "ADDR=127.0.0.1:$port"
  # The key beside it, as a line of its own in the multi-string value.
  icerir "servisin erişim anahtarı" "$k" 'ADDR=127.0.0.1:'"$port"'\0VARNIK_ANAHTAR=kurulum-anahtari-4c2e9f7a'

  # The upgrade also moves the service to another port, which it only listens on when
  # the existing service's command line was really changed.
  local eski_port=$port
  port=$(bos_port)
  w "$(winyol "$yeni_kurulum")" /S "/ADDR=127.0.0.1:$port" "/D=$klasor_win" >/dev/null
  beklenen "yükseltmenin çıkış kodu" "$?" 0
  cmp -s "$yeni" "$klasor/varnik.exe" || basarisiz "yükseltme exe'yi değiştirmedi"
  cmp -s "$bin/SDLSYNC.dll" "$klasor/SDLSYNC.dll" || basarisiz "yükseltme kütüphaneye dokundu"
  bekle_hal 4 30 || basarisiz "yükseltmeden sonra servis çalışmıyor"
  yanit=$(curl -s -m 20 -w ' %{http_code}' "http://127.0.0.1:$port/v1/terazi/bilgi")
  beklenen "yükseltilen servisin yanıtı" "${yanit//$'\n'/}" '{"basarili":false,"hataMesaji":"ip zorunlu"} 400'
  local log=$klasor/varnik_servis.log
  beklenen "eski günlük satırları" "$(head -n 2 "$log")" $'eski satır 1\r\neski satır 2'
  # One start by the installer, one by the upgrade, with an orderly stop between.
  beklenen "servisin başlangıçları" "$(grep -o "varnik dinleniyor 127.0.0.1:[0-9]* " "$log" | tr '\n' ,)" \
    "varnik dinleniyor 127.0.0.1:$eski_port ,varnik dinleniyor 127.0.0.1:$port ,"
  k=$(w reg query "$servis_anahtari" /v Environment)
  icerir "yükseltmeden sonra dinleme adresi" "$k" "ADDR=127.0.0.1:$port"
  # An upgrade given only the address keeps the key, and the old address goes.
  icerir "yükseltmeden sonra erişim anahtarı" "$k" 'VARNIK_ANAHTAR=kurulum-anahtari-4c2e9f7a\0ADDR=127.0.0.1:'"$port"
  [[ $k == *"ADDR=127.0.0.1:$eski_port"* ]] && basarisiz "yükseltmeden sonra eski adres kaldı: $k"
  grep -q 'kurulum-anahtari' "$log" && basarisiz "anahtar günlüğe yazıldı"
  grep -q 'servis durdu' "$log" && basarisiz "yükseltmede servis hatayla durdu: $(cat "$log")"

  kaldir "$klasor_win" || return
  # A deleted service goes once its process has ended, which may take a moment.
  bekle_hal "" 15 2>/dev/null || basarisiz "kaldırdıktan sonra servis: '$(hal)' (beklenen '')"
  curl -s -m 5 -o /dev/null "http://127.0.0.1:$port/v1/terazi/bilgi" && basarisiz "kaldırılan servis hâlâ yanıt veriyor"
  for f in "${program_dosyalari[@]}" mod.txt; do dosya_yok "kaldırılan dosya" "$klasor/$f"; done
  cmp -s "$bin/SDLSYNC.dll" "$klasor/SDLSYNC.dll" || basarisiz "kaldırma kütüphaneyi sildi"
  beklenen "kaldırmadan sonra günlüğün başı" "$(head -n 2 "$log" 2>/dev/null)" $'eski satır 1\r\neski satır 2'
}

windows_dosyasi_var() {  # windows_dosyasi_var 'C:\A\b.exe': letters' case aside, as Wine finds it
  local alt=${1:3}
  alt=${alt//\\//}
  [[ -n $(find "$WINEPREFIX/drive_c" -ipath "$WINEPREFIX/drive_c/$alt" 2>/dev/null) ]]
}

# The install folder's rights. Wine enforces none and its icacls does nothing, so the
# prefix's icacls.exe is replaced by a stand-in that records its arguments, and the case
# checks what the installer asked for: the three calls for a folder outside Program Files
# (also when only its name begins like it, or it is reached through ".." from there),
# again on an upgrade, none inside it whatever the letters' case; a refusing icacls stops the install before any file is copied.
vaka_haklar() {
  [[ -f $bin/varnik.exe ]] || atla "varnik.exe yok ($bin)"
  [[ -f $bin/icacls_kaydedici.exe ]] || atla "icacls_kaydedici.exe yok ($bin)"
  taze_onek
  local kurulum=$is/varnik-kurulum.exe
  paketle "$kurulum"
  cp "$bin/icacls_kaydedici.exe" "$WINEPREFIX/drive_c/windows/system32/icacls.exe" || exit 1
  # Wine prefers its own programs to a file of the same name in system32.
  export WINEDLLOVERRIDES="mscoree,mshtml=;icacls.exe=n"
  local kayit_dosyasi=$is/icacls.txt
  export VARNIK_ICACLS_KAYIT
  VARNIK_ICACLS_KAYIT=$(winyol "$kayit_dosyasi")

  local klasor beklenen_cagri gercek_klasor
  # FOLDER|CALLED[|REAL]: the folder that icacls must be given, empty for inside Program
  # Files; the folder it really is when that is written another way.
  local durumlar=(
    'C:\Program Files\Varnik|'
    'c:\PROGRAM FILES\Varnik Küçük|'
    'C:\Program Files Yan\Varnik|C:\Program Files Yan\Varnik'
    'C:\Varnik|C:\Varnik'
    'C:\Varnik|C:\Varnik'
    'C:\Mağaza\Varnik|C:\Mağaza\Varnik'
    'C:\Program Files\..\VarnikUst|C:\Program Files\..\VarnikUst|C:\VarnikUst'
  )
  local durum
  for durum in "${durumlar[@]}"; do
    IFS='|' read -r klasor beklenen_cagri gercek_klasor <<<"$durum"
    rm -f "$kayit_dosyasi"
    # Through cmd, so that /D= reaches the installer unquoted even with blanks in it.
    w cmd /c "$(winyol "$kurulum") /S /D=$klasor" >/dev/null
    beklenen "kurulum $klasor: çıkış kodu" "$?" 0
    windows_dosyasi_var "${gercek_klasor:-$klasor}\\varnik.exe" || basarisiz "kurulum $klasor: varnik.exe orada yok"
    if [[ -z $beklenen_cagri ]]; then
      dosya_yok "Program Files içine kurulumda icacls çağrıldı ($klasor)" "$kayit_dosyasi"
    else
      beklenen "kurulum $klasor: icacls çağrıları" "$(cat "$kayit_dosyasi" 2>/dev/null)" \
        "$(haklar_cagrilari "$beklenen_cagri")"
    fi
  done

  # icacls refuses: nothing is copied into the folder and the installer says it failed.
  rm -f "$kayit_dosyasi"
  VARNIK_ICACLS_CIKIS=5 w "$(winyol "$kurulum")" /S '/D=C:\VarnikHata' >/dev/null
  beklenen "icacls başarısızken kurulumun çıkış kodu" "$?" 2
  beklenen "icacls başarısızken çağrılar" "$(cat "$kayit_dosyasi" 2>/dev/null)" \
    "\"C:\VarnikHata\" /setowner *S-1-5-32-544 /T /C /Q"
  dosya_yok "icacls başarısızken kurulan exe" "$WINEPREFIX/drive_c/VarnikHata/varnik.exe"
}

case $vaka in
  urun | servis | haklar) "vaka_$vaka" ;;
  *) echo "bilinmeyen vaka: $vaka" >&2; exit 2 ;;
esac

if ((hatalar)); then
  echo "$vaka: $hatalar denetim başarısız"
  exit 1
fi
echo "$vaka: geçti"
