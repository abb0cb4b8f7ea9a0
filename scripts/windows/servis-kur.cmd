@echo off
rem VarnikServis'i kurar (kendi sürecinde çalışan, Windows ile birlikte otomatik başlayan
rem bir servis olarak) ve başlatır. Yönetici olarak çalıştırılmalıdır. Tekrar çalıştırmak
rem zararsızdır: kurulu bir servise dokunmaz, yalnızca çalışmıyorsa başlatır.
rem
rem   servis-kur.cmd [varnik.exe yolu]
rem
rem Yol verilmezse bu betiğin yanındaki varnik.exe kurulur. SDLSYNC.dll exe ile aynı
rem klasörde olmalıdır; servisin günlüğü aynı klasördeki varnik_servis.log dosyasıdır.
rem
rem Servisin ayarları, betiği çalıştıran komut isteminin ortamından alınır: ADDR (dinleme
rem adresi) ve VARNIK_ANAHTAR (erişim anahtarı) tanımlıysa servisin Environment değerine
rem yazılır, örneğin:
rem
rem   set "VARNIK_ANAHTAR=uzun-ve-rastgele-bir-anahtar"
rem   servis-kur.cmd
rem
rem Anahtar bir sırdır: komut satırına argüman olarak yazılmaz, ve yazıldıktan sonra
rem servisin kayıt defteri anahtarı (Users varsayılan olarak okuyabilir) yalnızca
rem Administrators ve SYSTEM'in okuyabileceği hale getirilir. Anahtarda tırnak, boşluk,
rem ters bölü, %, ^, &, <, > ve | olmamalıdır.
rem
rem Servis SYSTEM olarak çalışır ve exe ile SDLSYNC.dll'i bu klasörden yükler. Klasör
rem Program Files içinde değilse, servis kurulmadan önce hakları ayarlanır: sahibi
rem Administrators olur, devralma kapanır, Administrators ve SYSTEM tam denetim, Users
rem okuma ve çalıştırma alır. Hesaplar adlarıyla değil bilinen SID'leriyle verilir
rem (Türkçe Windows'ta adlar çevrilmiştir).
setlocal
for /f "tokens=2 delims=:." %%a in ('chcp') do set "ESKI_KOD_SAYFASI=%%a"
chcp 65001 >nul
set "AD=VarnikServis"
set "CIKTI=%TEMP%\varnik-servis-kur.txt"
set "SONUC=0"
rem Tam yoluyla: yükseltilmiş bir komut istemi geçerli klasördeki bir icacls.exe'yi de bulurdu.
set "ICACLS=%SystemRoot%\System32\icacls.exe"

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
call :haklar
if errorlevel 1 goto son
sc create "%AD%" binPath= "\"%EXE%\"" type= own start= auto DisplayName= "Varnik terazi köprüsü" >"%CIKTI%" 2>&1
if errorlevel 1 goto kurulamadi
sc description "%AD%" "Mağaza yazılımı ile ağdaki etiket terazileri arasındaki HTTP köprüsü; teraziyle SDLSYNC.dll üzerinden konuşur." >nul 2>&1
echo %AD% kuruldu: "%EXE%"
call :ortam
if errorlevel 1 goto son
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

rem ADDR ve VARNIK_ANAHTAR tanımlıysa servisin Environment değerine yazar; anahtar varsa
rem servisin kayıt anahtarını yöneticilere ve SYSTEM'e kapatır. Çıkış kodu 1: yazılamadı.
:ortam
set "ORTAM="
if defined ADDR set "ORTAM=ADDR=%ADDR%"
if not defined VARNIK_ANAHTAR goto ortam_yaz
if defined ORTAM set "ORTAM=%ORTAM%\0"
set "ORTAM=%ORTAM%VARNIK_ANAHTAR=%VARNIK_ANAHTAR%"
:ortam_yaz
if not defined ORTAM exit /b 0
reg add "HKLM\SYSTEM\CurrentControlSet\Services\%AD%" /v Environment /t REG_MULTI_SZ /d "%ORTAM%" /f >"%CIKTI%" 2>&1
if errorlevel 1 goto ortam_olmadi
set "ORTAM="
if defined ADDR echo Dinleme adresi: %ADDR%
if not defined VARNIK_ANAHTAR exit /b 0
powershell -NoProfile -NonInteractive -Command "$y='HKLM:\SYSTEM\CurrentControlSet\Services\%AD%'; $a=Get-Acl $y; $a.SetAccessRuleProtection($true,$false); foreach($k in @($a.Access)){ [void]$a.RemoveAccessRuleSpecific($k) }; foreach($s in 'S-1-5-32-544','S-1-5-18'){ $a.AddAccessRule((New-Object Security.AccessControl.RegistryAccessRule((New-Object Security.Principal.SecurityIdentifier($s)),'FullControl','ContainerInherit','None','Allow'))) }; Set-Acl $y $a" >"%CIKTI%" 2>&1
if errorlevel 1 goto ortam_olmadi
echo Erişim anahtarı servise yazıldı; servisin kayıt anahtarını yalnızca yöneticiler okuyabilir.
exit /b 0

:ortam_olmadi
echo HATA: servisin ayarları yazılamadı:
type "%CIKTI%"
set "SONUC=1"
exit /b 1

rem Exe'nin klasörü Program Files dışındaysa haklarını ayarlar. Çıkış kodu 1: ayarlanamadı
rem (SONUC da 1 olur).
:haklar
for %%i in ("%EXE%") do set "KLASOR=%%~dpi"
set "KLASOR=%KLASOR:~0,-1%"
if "%KLASOR:~-1%"==":" goto haklar_kok
set "ICINDE="
call :icinde_mi "%ProgramFiles%"
if defined ProgramFiles(x86) call :icinde_mi "%ProgramFiles(x86)%"
if defined ProgramW6432 call :icinde_mi "%ProgramW6432%"
if not defined ICINDE goto haklar_ayarla
echo Klasör Program Files içinde; hakları olduğu gibi kaldı: "%KLASOR%"
exit /b 0

:haklar_ayarla
echo Klasör Program Files dışında; hakları ayarlanıyor (Administrators ve SYSTEM tam denetim, Users okuma ve çalıştırma, devralma kapalı): "%KLASOR%"
rem Önce sahibi: bir klasörün sahibi haklarını her zaman değiştirebilir.
"%ICACLS%" "%KLASOR%" /setowner *S-1-5-32-544 /T /C /Q >"%CIKTI%" 2>&1
if errorlevel 1 goto haklar_olmadi
rem Klasörde ve içindekilerde başkasına verilmiş haklar kalmasın.
"%ICACLS%" "%KLASOR%" /reset /T /C /Q >"%CIKTI%" 2>&1
if errorlevel 1 goto haklar_olmadi
"%ICACLS%" "%KLASOR%" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q >"%CIKTI%" 2>&1
if errorlevel 1 goto haklar_olmadi
echo Klasörün hakları ayarlandı.
exit /b 0

:haklar_olmadi
echo HATA: klasörün hakları ayarlanamadı; servis kurulmadı:
type "%CIKTI%"
set "SONUC=1"
exit /b 1

:haklar_kok
echo HATA: program bir sürücünün kökünde ("%KLASOR%\"); servis kurulmadı. Programı bir klasöre koyun.
set "SONUC=1"
exit /b 1

rem ICINDE'yi, KLASOR verilen Program Files klasörünün kendisi ya da içindeyse tanımlar.
rem Harfler büyük-küçük ayrımı yapılmadan karşılaştırılır (değiştirme öyle çalışır); "?"
rem hiçbir yolda bulunmadığından yalnızca baştaki eşleşme düşer, ve sondaki "\" ile
rem "C:\Program Files Yan" "C:\Program Files" içinde sayılmaz.
:icinde_mi
set "PD=%~1"
if not defined PD exit /b 0
if "%PD:~-1%"=="\" set "PD=%PD:~0,-1%"
set "SINANAN=?%KLASOR%\"
call set "KALAN=%%SINANAN:?%PD%\=%%"
if not "%KALAN%"=="%SINANAN%" set "ICINDE=1"
exit /b 0
