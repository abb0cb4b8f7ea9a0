@echo off
rem VarnikServis'i durdurur ve kaldırır. Yönetici olarak çalıştırılmalıdır. Servis kurulu
rem değilse bir şey yapmaz. Programa, SDLSYNC.dll'e ve günlük dosyasına dokunmaz.
rem
rem   servis-kaldir.cmd
setlocal
for /f "tokens=2 delims=:." %%a in ('chcp') do set "ESKI_KOD_SAYFASI=%%a"
chcp 65001 >nul
set "AD=VarnikServis"
set "CIKTI=%TEMP%\varnik-servis-kaldir.txt"
set "SONUC=0"

sc query "%AD%" >nul 2>&1
if not errorlevel 1 goto kurulu
echo %AD% kurulu değil; yapılacak bir şey yok.
goto son

:kurulu
sc query "%AD%" | find "STOPPED" >nul
if not errorlevel 1 goto sil
echo %AD% durduruluyor...
sc stop "%AD%" >nul 2>&1
rem Durmak, sürmekte olan bir terazi işleminin bitmesini bekler (en çok bir dakika kadar).
set /a BEKLENEN=0
:bekle
sc query "%AD%" | find "STOPPED" >nul
if not errorlevel 1 goto durdu
set /a BEKLENEN+=1
if %BEKLENEN% geq 90 goto durmadi
ping -n 2 127.0.0.1 >nul
goto bekle

:durmadi
echo UYARI: %AD% 90 saniyede durmadı; yine de kaldırılıyor (durunca silinecek).
goto sil

:durdu
echo %AD% durdu.

:sil
sc delete "%AD%" >"%CIKTI%" 2>&1
if errorlevel 1 goto silinemedi
echo %AD% kaldırıldı.
goto son

:silinemedi
echo HATA: %AD% kaldırılamadı (betiği yönetici olarak çalıştırdınız mı?):
type "%CIKTI%"
set "SONUC=1"

:son
if exist "%CIKTI%" del "%CIKTI%" >nul 2>&1
if defined ESKI_KOD_SAYFASI chcp %ESKI_KOD_SAYFASI% >nul
exit /b %SONUC%
