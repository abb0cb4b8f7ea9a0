@echo off
rem VarnikServis'i kurar (kendi sürecinde çalışan, Windows ile birlikte otomatik başlayan
rem bir servis olarak) ve başlatır. Yönetici olarak çalıştırılmalıdır. Tekrar çalıştırmak
rem zararsızdır: kurulu bir servise dokunmaz, yalnızca çalışmıyorsa başlatır.
rem
rem   servis-kur.cmd [varnik.exe yolu]
rem
rem Yol verilmezse bu betiğin yanındaki varnik.exe kurulur. SDLSYNC.dll exe ile aynı
rem klasörde olmalıdır; servisin günlüğü aynı klasördeki varnik_servis.log dosyasıdır.
setlocal
for /f "tokens=2 delims=:." %%a in ('chcp') do set "ESKI_KOD_SAYFASI=%%a"
chcp 65001 >nul
set "AD=VarnikServis"
set "CIKTI=%TEMP%\varnik-servis-kur.txt"
set "SONUC=0"

rem Parantezli bloklardan kaçınılır: "Program Files (x86)" gibi bir yol onları bozar.
set "EXE=%~f1"
if "%~1"=="" set "EXE=%~dp0varnik.exe"
if exist "%EXE%" goto exe_var
echo HATA: program bulunamadı: "%EXE%"
set "SONUC=1"
goto son

:exe_var
sc query "%AD%" >nul 2>&1
if errorlevel 1 goto kur
echo %AD% zaten kurulu; yeniden kurulmadı.
echo Başka bir exe ile kurmak için önce servis-kaldir.cmd çalıştırın.
goto baslat

:kur
sc create "%AD%" binPath= "\"%EXE%\"" type= own start= auto DisplayName= "Varnik terazi köprüsü" >"%CIKTI%" 2>&1
if errorlevel 1 goto kurulamadi
sc description "%AD%" "Mağaza yazılımı ile ağdaki etiket terazileri arasındaki HTTP köprüsü; teraziyle SDLSYNC.dll üzerinden konuşur." >nul 2>&1
echo %AD% kuruldu: "%EXE%"
goto baslat

:kurulamadi
echo HATA: %AD% kurulamadı (betiği yönetici olarak çalıştırdınız mı?):
type "%CIKTI%"
set "SONUC=1"
goto son

:baslat
sc query "%AD%" | find "RUNNING" >nul
if errorlevel 1 goto calistir
echo %AD% zaten çalışıyor.
goto son

:calistir
sc start "%AD%" >"%CIKTI%" 2>&1
if errorlevel 1 goto baslatilamadi
echo %AD% başlatıldı.
goto son

:baslatilamadi
echo HATA: %AD% başlatılamadı:
type "%CIKTI%"
echo Nedeni exe'nin yanındaki varnik_servis.log dosyasında yazar.
set "SONUC=1"

:son
if exist "%CIKTI%" del "%CIKTI%" >nul 2>&1
if defined ESKI_KOD_SAYFASI chcp %ESKI_KOD_SAYFASI% >nul
exit /b %SONUC%
