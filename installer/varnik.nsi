; The shop PC's installer: varnik.exe and its notes into a folder under Program Files,
; VarnikServis registered (own process, automatic start), an uninstaller and the entry in
; the list of installed programs. Built by scripts/package; by hand:
;
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=<varnik.exe> -DCIKTI=<setup.exe> installer/varnik.nsi
;
; Defines: PROGRAM (the exe installed as varnik.exe), CIKTI (output), SURUM (shown in the
; list of programs), DENEME (test builds only: PROGRAM is then a test service that reads
; its settings from its command line, and the service's command line gets ADDR=...).
;
; Switches: /S silent, /D=<folder> (last, unquoted), /ADDR=<address> the listen address
; and /ANAHTAR=<key> the access key (VARNIK_ANAHTAR), both written to the service's
; Environment value, whose other lines (a key set before, settings added by hand) stay;
; the settings page asks for the same two. The uninstaller: /S, and
; /HEPSI to remove the log and SDLSYNC.dll too.
;
; The key is a secret: once it is written, the service's registry key (which Users may
; read by default) is made readable by Administrators and SYSTEM only.
;
; SDLSYNC.dll is the scale vendor's and never ships with this installer. It is looked for
; in the chosen folder: there, the service is started; missing, the installer says so and
; leaves the service registered but stopped. An upgrade keeps the log and the library.
; A folder outside Program Files gets its rights set (klasor_haklari.nsh).

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef PROGRAM
  !error "PROGRAM tanımlı değil: -DPROGRAM=<varnik.exe yolu>"
!endif
!ifndef CIKTI
  !define CIKTI "varnik-kurulum.exe"
!endif
!ifndef SURUM
  !define SURUM "geliştirme"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WordFunc.nsh
!include servis.nsh
!include klasor_haklari.nsh
!include nsDialogs.nsh

!define URUN_ADI "Varnik terazi köprüsü"
!define ACIKLAMA "Mağaza yazılımı ile ağdaki etiket terazileri arasındaki HTTP köprüsü; teraziyle SDLSYNC.dll üzerinden konuşur."
!define KALDIRICI "kaldir.exe"
!define KALDIRMA_ANAHTARI "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnik"
!define SERVIS_ANAHTARI "SYSTEM\CurrentControlSet\Services\${SERVIS_ADI}"

Name "${URUN_ADI}"
OutFile "${CIKTI}"
InstallDir "$PROGRAMFILES\Varnik"
; An upgrade offers the folder of the installation it replaces.
InstallDirRegKey HKLM "${KALDIRMA_ANAHTARI}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
Page custom ayarSayfasi ayarSayfasiBitti
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Turkish"

!insertmacro VARNIK_SERVIS_ISLEVLERI ""
!insertmacro VARNIK_SERVIS_ISLEVLERI "un."

Var dinlemeAdresi
Var erisimAnahtari
Var adresAlani
Var anahtarAlani
Var eskiAnahtarVar
Var ortamTamponu

; Push a value; pops "" when it can go into the registry value and a command line as it
; is (no quote, blank or backslash), else the reason.
Function tirnaksizMi
  Exch $R0
  Push $R1
  Push $R2
  ; metinIcerir does not keep $R0 and $R1 as they were; the value waits in $R2.
  StrCpy $R2 $R0
  Push $R2
  Push '"'
  Call metinIcerir
  Pop $R1
  ${If} $R1 == 0
    Push $R2
    Push " "
    Call metinIcerir
    Pop $R1
  ${EndIf}
  ${If} $R1 == 0
    Push $R2
    Push "\"
    Call metinIcerir
    Pop $R1
  ${EndIf}
  ${If} $R1 == 1
    StrCpy $R0 "tırnak, boşluk ya da ters bölü içeremez"
  ${Else}
    StrCpy $R0 ""
  ${EndIf}
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Push the key; pops "" when it is one the program accepts (16 to 256 visible characters)
; and the registry value can carry, else the reason. The key itself is never shown.
Function anahtarUygunMu
  Exch $R0
  Push $R1
  StrLen $R1 $R0
  ${If} $R1 < 16
  ${OrIf} $R1 > 256
    StrCpy $R0 "erişim anahtarı 16 ile 256 karakter arasında olmalı"
  ${Else}
    Push $R0
    Call tirnaksizMi
    Pop $R0
    ${If} $R0 != ""
      StrCpy $R0 "erişim anahtarı $R0"
    ${EndIf}
  ${EndIf}
  Pop $R1
  Exch $R0
FunctionEnd

Function ayarSayfasi
  !insertmacro MUI_HEADER_TEXT "Ayarlar" "Köprünün dinleme adresi ve erişim anahtarı (ikisi de isteğe bağlı)."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Dinleme adresi (boş: :3005, bütün ağ arabirimleri; yalnız bu bilgisayar için 127.0.0.1:3005):"
  Pop $0
  ${NSD_CreateText} 0 26u 100% 12u "$dinlemeAdresi"
  Pop $adresAlani
  ${NSD_CreateLabel} 0 48u 100% 40u "Erişim anahtarı (boş: anahtarsız; servisin önceki bir kurulumdan anahtarı varsa o kalır). Verilirse her istek Authorization: Bearer <anahtar> taşımalıdır; 16 ile 256 görünür karakter. Servisin kayıt defteri anahtarına yazılır ve yalnızca yöneticiler okuyabilir."
  Pop $0
  ${NSD_CreatePassword} 0 90u 100% 12u "$erisimAnahtari"
  Pop $anahtarAlani
  nsDialogs::Show
FunctionEnd

Function ayarSayfasiBitti
  ${NSD_GetText} $adresAlani $0
  ${NSD_GetText} $anahtarAlani $1
  ${If} $0 != ""
    Push $0
    Call tirnaksizMi
    Pop $2
    ${If} $2 != ""
      MessageBox MB_ICONSTOP "Dinleme adresi $2." /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
  ${If} $1 != ""
    Push $1
    Call anahtarUygunMu
    Pop $2
    ${If} $2 != ""
      MessageBox MB_ICONSTOP "Geçersiz: $2." /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
  StrCpy $dinlemeAdresi $0
  StrCpy $erisimAnahtari $1
FunctionEnd

; Pops the lines of the service's present Environment value, joined with "\0" as reg
; takes them, leaving out ADDR when an address is given now and VARNIK_ANAHTAR when a key
; is; "" when there is no such value. Sets $eskiAnahtarVar to 1 when it held a key.
Function eskiOrtam
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R0 ""
  StrCpy $eskiAnahtarVar 0
  ; HKEY_LOCAL_MACHINE; KEY_QUERY_VALUE
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${SERVIS_ANAHTARI}", i 0, i 1, *p .R1) i.R2'
  ${If} $R2 = 0
    System::Alloc 16384
    Pop $R3
    StrCpy $ortamTamponu $R3
    ; REG_MULTI_SZ (7) only; the buffer ends in two NULs whatever the value held.
    System::Call 'advapi32::RegQueryValueExW(p R1, w "Environment", p 0, *i .R4, p R3, *i 16380) i.R2'
    ${If} $R2 = 0
    ${AndIf} $R4 = 7
      ${Do}
        System::Call '*$R3(&w4096 .R5)'
        ${If} $R5 == ""
          ${Break}
        ${EndIf}
        StrLen $R2 $R5
        IntOp $R2 $R2 + 1
        IntOp $R2 $R2 * 2
        IntOp $R3 $R3 + $R2
        StrCpy $R2 $R5 5
        StrCpy $R4 $R5 15
        ${If} $R4 == "VARNIK_ANAHTAR="
          StrCpy $eskiAnahtarVar 1
          ${If} $erisimAnahtari != ""
            ${Continue}
          ${EndIf}
        ${ElseIf} $R2 == "ADDR="
        ${AndIf} $dinlemeAdresi != ""
          ${Continue}
        ${EndIf}
        ${If} $R0 != ""
          StrCpy $R0 "$R0\0"
        ${EndIf}
        StrCpy $R0 "$R0$R5"
      ${Loop}
    ${EndIf}
    System::Free $ortamTamponu
    System::Call 'advapi32::RegCloseKey(p R1)'
  ${EndIf}
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; The service's Environment value from the address and the key given, then, with a key in
; it, the service's registry key closed to everyone but Administrators and SYSTEM. Pops ""
; or the reason it failed.
Function ortamiYaz
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  ; What the value already holds stays, but for the lines given anew: an upgrade given
  ; only /ADDR= keeps the key (and any setting added by hand).
  Call eskiOrtam
  Pop $R0
  ${If} $dinlemeAdresi != ""
    ${If} $R0 != ""
      StrCpy $R0 "$R0\0"
    ${EndIf}
    StrCpy $R3 "ADDR=$dinlemeAdresi"
    StrCpy $R0 "$R0$R3"
  ${EndIf}
  ${If} $erisimAnahtari != ""
    ${If} $R0 != ""
      StrCpy $R0 "$R0\0"
    ${EndIf}
    StrCpy $R3 "VARNIK_ANAHTAR=$erisimAnahtari"
    StrCpy $R0 "$R0$R3"
  ${EndIf}
  nsExec::ExecToStack '"$SYSDIR\reg.exe" add "HKLM\${SERVIS_ANAHTARI}" /v Environment /t REG_MULTI_SZ /d "$R0" /f'
  Pop $R1
  Pop $R2
  StrCpy $R0 ""
  ${If} $R1 != 0
    StrCpy $R0 "reg çıkış kodu $R1: $R2"
  ${ElseIf} $erisimAnahtari != ""
    ; HKEY_LOCAL_MACHINE; WRITE_DAC. A protected DACL: nothing inherited from Services.
    System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${SERVIS_ANAHTARI}", i 0, i 0x40000, *p .R1) i.R2'
    ${If} $R2 != 0
      StrCpy $R0 "servisin kayıt anahtarı açılamadı (hata $R2)"
    ${Else}
      System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "D:PAI(A;CI;KA;;;BA)(A;CI;KA;;;SY)", i 1, *p .R3, p 0) i.R2'
      ${If} $R2 = 0
        StrCpy $R0 "güvenlik tanımı kurulamadı"
      ${Else}
        ; DACL_SECURITY_INFORMATION
        System::Call 'advapi32::RegSetKeySecurity(p R1, i 4, p R3) i.R2'
        ${If} $R2 != 0
          StrCpy $R0 "servisin kayıt anahtarının hakları ayarlanamadı (hata $R2)"
        ${EndIf}
        System::Call 'kernel32::LocalFree(p R3)'
      ${EndIf}
      System::Call 'advapi32::RegCloseKey(p R1)'
    ${EndIf}
  ${EndIf}
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Function yoneticiMi
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Kurulum yönetici olarak çalıştırılmalıdır." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
FunctionEnd

Function .onInit
  Call yoneticiMi
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDR=" $dinlemeAdresi
  ${If} ${Errors}
    StrCpy $dinlemeAdresi ""
    ; Present but not understood (quoted as a whole, say): never ignored in silence.
    Push $0
    Push "/ADDR="
    Call metinIcerir
    Pop $1
    ${If} $1 == 1
      MessageBox MB_ICONSTOP "Dinleme adresi anlaşılamadı; /ADDR=127.0.0.1:3005 biçiminde, tırnaksız verin." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Else}
    ; The address goes into a registry value and, in test builds, a command line;
    ; quotes and blanks would break out of either.
    Push $dinlemeAdresi
    Push '"'
    Call metinIcerir
    Pop $1
    Push $dinlemeAdresi
    Push " "
    Call metinIcerir
    Pop $2
    ${If} $dinlemeAdresi == ""
    ${OrIf} $1 == 1
    ${OrIf} $2 == 1
      MessageBox MB_ICONSTOP "Geçersiz dinleme adresi: '$dinlemeAdresi'" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/ANAHTAR=" $erisimAnahtari
  ${If} ${Errors}
    StrCpy $erisimAnahtari ""
    Push $0
    Push "/ANAHTAR="
    Call metinIcerir
    Pop $1
    ${If} $1 == 1
      MessageBox MB_ICONSTOP "Erişim anahtarı anlaşılamadı; /ANAHTAR=<anahtar> biçiminde, tırnaksız verin." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Else}
    Push $erisimAnahtari
    Call anahtarUygunMu
    Pop $1
    ${If} $1 != ""
      MessageBox MB_ICONSTOP "Geçersiz: $1." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; Push the service's command line; pops "" when the existing service now runs it as its
; own process with automatic start, or the reason it could not be changed. Through the
; service manager itself rather than sc config, which not every sc.exe has.
Function servisiYapilandir
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  ; SC_MANAGER_CONNECT; SERVICE_CHANGE_CONFIG
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.R1 ?e'
  Pop $R3
  ${If} $R1 = 0
    StrCpy $R0 "servis yöneticisine bağlanılamadı (hata $R3)"
  ${Else}
    System::Call 'advapi32::OpenServiceW(p R1, w "${SERVIS_ADI}", i 2) p.R2 ?e'
    Pop $R3
    ${If} $R2 = 0
      StrCpy $R0 "servis açılamadı (hata $R3)"
    ${Else}
      ; Own process (16), automatic start (2), error control unchanged (-1).
      System::Call 'advapi32::ChangeServiceConfigW(p R2, i 16, i 2, i -1, w R0, p 0, p 0, p 0, p 0, p 0, w "${URUN_ADI}") i.R3 ?e'
      Pop $R0
      ${If} $R3 = 0
        StrCpy $R0 "ayarları değiştirilemedi (hata $R0)"
      ${Else}
        StrCpy $R0 ""
      ${EndIf}
      System::Call 'advapi32::CloseServiceHandle(p R2)'
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p R1)'
  ${EndIf}
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Section "Varnik" BolumProgram
  SectionIn RO

  ; An upgrade: the running service holds varnik.exe open.
  Call servisiDurdur
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "${SERVIS_ADI} durdurulamadı; kurulum yarıda kesildi. Servisi durdurup kurulumu yeniden çalıştırın." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"
  ; A stopped service's process may take a moment more to end and let go of the exe.
  StrCpy $1 0
  ${DoWhile} ${FileExists} "$INSTDIR\varnik.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\varnik.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 > 40
      MessageBox MB_ICONSTOP "$INSTDIR\varnik.exe kullanımda (konsolda çalışan bir varnik.exe var mı?); kurulum yarıda kesildi." /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    Sleep 250
  ${Loop}

  ; Before the files, so that they inherit the folder's rights as they are written.
  Call klasorHaklariniAyarla
  Pop $0
  ${If} $0 != ""
    MessageBox MB_ICONSTOP "Klasörün hakları ayarlanamadı; kurulum yarıda kesildi:$\r$\n$0" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; Only the program and its notes: varnik_servis.log and SDLSYNC.dll are left as found.
  File "/oname=varnik.exe" "${PROGRAM}"
  File "/oname=windows-servis.md" "../docs/windows-servis.md"
  File "BENIOKU.txt"
  WriteUninstaller "$INSTDIR\${KALDIRICI}"

  ; The service's command line: the exe's full path in quotes, so a folder with blanks
  ; stays one argument.
  StrCpy $1 '"$INSTDIR\varnik.exe"'
!ifdef DENEME
  ${If} $dinlemeAdresi != ""
    StrCpy $1 '$1 ADDR=$dinlemeAdresi'
  ${EndIf}
!endif

  Call servisHali
  Pop $0
  ${If} $0 == YOK
    ; sc takes the command line as one argument, its quotes escaped.
    ${WordReplace} $1 '"' '\"' "+" $2
    nsExec::ExecToStack '${SC} create ${SERVIS_ADI} binPath= "$2" type= own start= auto DisplayName= "${URUN_ADI}"'
    Pop $0
    Pop $2
    ${If} $0 != 0
      MessageBox MB_ICONSTOP "${SERVIS_ADI} kaydedilemedi (sc çıkış kodu $0):$\r$\n$2" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${Else}
    ; Already there (an upgrade, perhaps into another folder): point it at this copy.
    Push $1
    Call servisiYapilandir
    Pop $0
    ${If} $0 != ""
      MessageBox MB_ICONSTOP "${SERVIS_ADI} güncellenemedi: $0" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
  nsExec::ExecToStack '${SC} description ${SERVIS_ADI} "${ACIKLAMA}"'
  Pop $0
  Pop $0
  DetailPrint "${SERVIS_ADI} kaydedildi: $INSTDIR\varnik.exe"

  ${If} $dinlemeAdresi != ""
  ${OrIf} $erisimAnahtari != ""
    Call ortamiYaz
    Pop $0
    ${If} $0 != ""
      MessageBox MB_ICONEXCLAMATION "Servisin ayarları yazılamadı ($0)." /SD IDOK
    ${Else}
      ${If} $dinlemeAdresi != ""
        DetailPrint "Dinleme adresi: $dinlemeAdresi"
      ${EndIf}
      ${If} $erisimAnahtari != ""
        DetailPrint "Erişim anahtarı servise yazıldı (yalnızca yöneticiler okuyabilir)."
      ${ElseIf} $eskiAnahtarVar == 1
        DetailPrint "Servisin önceki erişim anahtarı korundu."
      ${EndIf}
    ${EndIf}
  ${EndIf}

  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "DisplayName" "${URUN_ADI}"
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "DisplayVersion" "${SURUM}"
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "Publisher" "Varnik"
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "DisplayIcon" "$INSTDIR\varnik.exe"
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "UninstallString" '"$INSTDIR\${KALDIRICI}"'
  WriteRegStr HKLM "${KALDIRMA_ANAHTARI}" "QuietUninstallString" '"$INSTDIR\${KALDIRICI}" /S'
  WriteRegDWORD HKLM "${KALDIRMA_ANAHTARI}" "NoModify" 1
  WriteRegDWORD HKLM "${KALDIRMA_ANAHTARI}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${KALDIRMA_ANAHTARI}" "EstimatedSize" "$0"

  ${IfNot} ${FileExists} "$INSTDIR\SDLSYNC.dll"
    DetailPrint "SDLSYNC.dll yok; ${SERVIS_ADI} başlatılmadı."
    MessageBox MB_ICONEXCLAMATION "SDLSYNC.dll bu klasörde yok:$\r$\n$INSTDIR$\r$\n$\r$\n${SERVIS_ADI} kuruldu ama başlatılmadı. Terazi üreticisinin SDLSYNC.dll dosyasını bu klasöre kopyalayın, sonra servisi başlatın (yönetici olarak açılmış komut isteminde: sc start ${SERVIS_ADI})." /SD IDOK
    Return
  ${EndIf}

  nsExec::ExecToStack '${SC} start ${SERVIS_ADI}'
  Pop $0
  Pop $2
  ${If} $0 != 0
    DetailPrint "${SERVIS_ADI} başlatılamadı."
    MessageBox MB_ICONEXCLAMATION "${SERVIS_ADI} başlatılamadı (sc çıkış kodu $0):$\r$\n$2$\r$\nNedeni $INSTDIR\varnik_servis.log dosyasında yazar." /SD IDOK
    Return
  ${EndIf}
  ; Running is reported before the library is loaded and the port is opened; a service
  ; that cannot do either stops by itself a moment later.
  Sleep 2000
  Call servisHali
  Pop $0
  ${If} $0 == STOPPED
    DetailPrint "${SERVIS_ADI} başladı ama kendiliğinden durdu."
    MessageBox MB_ICONEXCLAMATION "${SERVIS_ADI} başladı ama kendiliğinden durdu. Nedeni $INSTDIR\varnik_servis.log dosyasında yazar (servis durdu: ...)." /SD IDOK
  ${Else}
    DetailPrint "${SERVIS_ADI} başlatıldı."
  ${EndIf}
SectionEnd

Section "un.Varnik" BolumKaldir
  SectionIn RO
  Call un.servisiDurdur
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "${SERVIS_ADI} durdurulamadı; kaldırma yarıda kesildi. Servisi durdurup yeniden deneyin." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Call un.servisHali
  Pop $0
  ${If} $0 != YOK
    nsExec::ExecToStack '${SC} delete ${SERVIS_ADI}'
    Pop $0
    Pop $1
    ${If} $0 != 0
      MessageBox MB_ICONEXCLAMATION "${SERVIS_ADI} silinemedi (sc çıkış kodu $0):$\r$\n$1" /SD IDOK
    ${Else}
      DetailPrint "${SERVIS_ADI} kaldırıldı."
    ${EndIf}
  ${EndIf}

  ; A stopped service's process may take a moment more to end and let go of the exe.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\varnik.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 > 40
      MessageBox MB_ICONEXCLAMATION "$INSTDIR\varnik.exe silinemedi (kullanımda mı?); klasörden elle silin." /SD IDOK
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
  Delete "$INSTDIR\windows-servis.md"
  Delete "$INSTDIR\BENIOKU.txt"
!ifdef DENEME
  Delete "$INSTDIR\mod.txt"
!endif
  Delete "$INSTDIR\${KALDIRICI}"
SectionEnd

; Unticked unless asked for (the box, or /HEPSI in silent mode): the vendor's library
; and the log outlive the program, so a reinstall finds them again.
Section /o "un.varnik_servis.log ve SDLSYNC.dll de silinsin" BolumHepsi
  Delete "$INSTDIR\varnik_servis.log"
  ; The earlier files of the log's set (varnik_servis.1.log to .5.log).
  Delete "$INSTDIR\varnik_servis.*.log"
  Delete "$INSTDIR\SDLSYNC.dll"
SectionEnd

Section "-un.son"
  ; Only when empty: whatever else the shop put there stays.
  RMDir "$INSTDIR"
  ; Last, so that an uninstall cut short stays in the list and can be run again.
  DeleteRegKey HKLM "${KALDIRMA_ANAHTARI}"
SectionEnd

Function un.onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Kaldırma yönetici olarak çalıştırılmalıdır." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/HEPSI" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${BolumHepsi}
  ${EndIf}
FunctionEnd
