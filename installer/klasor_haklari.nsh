; The install folder's rights. The service runs as LocalSystem and loads varnik.exe and
; SDLSYNC.dll from this folder, so whoever may change a file there may run code as SYSTEM.
; Under Program Files only administrators may; a folder elsewhere (C:\Varnik, say) inherits
; the drive's rights, under which every signed-in user may create and change files. Such a
; folder gets its rights set explicitly, by the system's own icacls, with the accounts named
; by their well-known SIDs, since their names are translated (Turkish Windows has
; "Yöneticiler", not "Administrators"):
;   *S-1-5-32-544 Administrators, *S-1-5-18 SYSTEM: full control
;   *S-1-5-32-545 Users: read and execute
; in that order: the owner becomes Administrators (an owner may always change the rights, so
; a folder a user made beforehand would stay theirs), the explicit entries on the folder and
; everything in it go, and then inheritance is cut and the three entries are given, for the
; folder and, inherited, for all it holds. Run on every install, so an upgrade keeps them.

!include LogicLib.nsh
!include WordFunc.nsh

!define ICACLS '"$SYSDIR\icacls.exe"'

; Push a path; pops it in the one form that is compared: full (no "." or ".." left, so
; "C:\Program Files\..\Varnik" is not taken for a folder inside), in its long form when it
; exists, "\" for "/", and no trailing "\".
Function yolKarsilastirmaBicimi
  Exch $R0
  Push $R1
  Push $R2
  ${WordReplace} $R0 "/" "\" "+" $R0
  System::Call 'kernel32::GetFullPathNameW(w R0, i ${NSIS_MAX_STRLEN}, w .R1, p 0) i.R2'
  ${If} $R2 > 0
  ${AndIf} $R2 < ${NSIS_MAX_STRLEN}
    StrCpy $R0 $R1
  ${EndIf}
  System::Call 'kernel32::GetLongPathNameW(w R0, w .R1, i ${NSIS_MAX_STRLEN}) i.R2'
  ${If} $R2 > 0
  ${AndIf} $R2 < ${NSIS_MAX_STRLEN}
    StrCpy $R0 $R1
  ${EndIf}
  ${Do}
    StrCpy $R1 $R0 1 -1
    ${If} $R1 != "\"
      ${Break}
    ${EndIf}
    StrCpy $R0 $R0 -1
  ${Loop}
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Push the folder (compared form), push a Program Files folder; pops 1 when the first is
; that folder or lies inside it, else 0. Letters compare without regard to case (StrCmp).
Function klasorIcindeMi
  Exch $R1 ; Program Files
  Exch
  Exch $R0 ; folder
  Push $R2
  Push $R3
  Push $R1
  Call yolKarsilastirmaBicimi
  Pop $R1
  StrLen $R2 $R1
  StrCpy $R3 $R0 $R2
  ${If} $R1 == ""
  ${OrIf} $R3 != $R1
    StrCpy $R0 0
  ${Else}
    ; "C:\Program Files Yan" is not inside "C:\Program Files".
    StrCpy $R3 $R0 1 $R2
    ${If} $R3 == ""
    ${OrIf} $R3 == "\"
      StrCpy $R0 1
    ${Else}
      StrCpy $R0 0
    ${EndIf}
  ${EndIf}
  Pop $R3
  Pop $R2
  Exch $R0
  Exch
  Pop $R1
FunctionEnd

; Push the command line's arguments; pops "" when icacls succeeded, or its exit code and
; output.
Function icaclsCalistir
  Exch $R0
  Push $R1
  nsExec::ExecToStack '${ICACLS} $R0'
  Pop $R0
  Pop $R1
  ${If} $R0 == 0
    StrCpy $R0 ""
  ${Else}
    StrCpy $R0 "icacls çıkış kodu $R0: $R1"
  ${EndIf}
  Pop $R1
  Exch $R0
FunctionEnd

; Sets the rights of $INSTDIR (which must exist) when it lies outside Program Files; pops
; "" when done or not needed, or the reason it failed.
Function klasorHaklariniAyarla
  Push $R0
  Push $R1
  Push $INSTDIR
  Call yolKarsilastirmaBicimi
  Pop $R0
  ; A 32-bit installer's $PROGRAMFILES is "Program Files (x86)" on 64-bit Windows.
  Push $R0
  Push $PROGRAMFILES
  Call klasorIcindeMi
  Pop $R1
  ${If} $R1 == 0
    Push $R0
    Push $PROGRAMFILES64
    Call klasorIcindeMi
    Pop $R1
  ${EndIf}
  ${If} $R1 == 1
    DetailPrint "Klasör Program Files içinde; hakları olduğu gibi kaldı: $INSTDIR"
    StrCpy $R0 ""
  ${Else}
    StrLen $R1 $R0
    ${If} $R1 < 3
      ; A drive's root ("C:") is no program's folder, and its rights are not ours to set.
      StrCpy $R0 "$INSTDIR bir sürücünün kökü; programı bir klasöre kurun"
    ${Else}
      DetailPrint "Klasör Program Files dışında; hakları ayarlanıyor (Administrators ve SYSTEM tam denetim, Users okuma ve çalıştırma, devralma kapalı): $INSTDIR"
      Push '"$INSTDIR" /setowner *S-1-5-32-544 /T /C /Q'
      Call icaclsCalistir
      Pop $R0
      ${If} $R0 == ""
        Push '"$INSTDIR" /reset /T /C /Q'
        Call icaclsCalistir
        Pop $R0
      ${EndIf}
      ${If} $R0 == ""
        Push '"$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q'
        Call icaclsCalistir
        Pop $R0
      ${EndIf}
      ${If} $R0 == ""
        DetailPrint "Klasörün hakları ayarlandı: $INSTDIR"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $R1
  Exch $R0
FunctionEnd
