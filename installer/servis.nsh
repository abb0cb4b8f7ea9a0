; VarnikServis through the service manager's own command-line tool (sc.exe, run by
; nsExec), so the script needs no plug-in beyond what every NSIS ships. The installer and
; the uninstaller both need these, and NSIS wants the uninstaller's copies to carry the
; "un." prefix, hence the macro that defines each function twice.
;
; Calls follow one shape: arguments pushed, results popped, registers saved and restored.

!include LogicLib.nsh

!define SERVIS_ADI "VarnikServis"
!define SC '"$SYSDIR\sc.exe"'

; A stop waits for a scale operation that is still running (up to its own 60-second
; limit) after the HTTP server's 5 seconds, so a stop gets 90 seconds before we give up.
!define DURMA_BEKLEME_YARIM_SANIYE 180

!macro VARNIK_SERVIS_ISLEVLERI un

; Push haystack, push needle; pops 1 when the needle occurs in the haystack, else 0.
Function ${un}metinIcerir
  Exch $R1 ; needle
  Exch
  Exch $R0 ; haystack
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrLen $R2 $R1
  StrLen $R3 $R0
  IntOp $R3 $R3 - $R2
  StrCpy $R4 0
  StrCpy $R5 0
  ${DoWhile} $R4 <= $R3
    StrCpy $R5 $R0 $R2 $R4
    ${If} $R5 == $R1
      ${Break}
    ${EndIf}
    IntOp $R4 $R4 + 1
  ${Loop}
  ${If} $R4 <= $R3
    StrCpy $R0 1
  ${Else}
    StrCpy $R0 0
  ${EndIf}
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Pops the service's state word from "sc query": YOK (not installed), STOPPED, RUNNING,
; or BASKA (pending or anything else).
Function ${un}servisHali
  Push $R0
  Push $R1
  nsExec::ExecToStack '${SC} query ${SERVIS_ADI}'
  Pop $R0 ; exit code, or "error" when sc.exe could not be run
  Pop $R1 ; output
  ${If} $R0 != 0
    StrCpy $R0 YOK
  ${Else}
    Push $R1
    Push "STOPPED"
    Call ${un}metinIcerir
    Pop $R0
    ${If} $R0 == 1
      StrCpy $R0 STOPPED
    ${Else}
      Push $R1
      Push "RUNNING"
      Call ${un}metinIcerir
      Pop $R0
      ${If} $R0 == 1
        StrCpy $R0 RUNNING
      ${Else}
        StrCpy $R0 BASKA
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $R1
  Exch $R0
FunctionEnd

; Stops the service when it is installed and not stopped, and waits for it. Pops 1 when
; the service is stopped or not installed, 0 when it would not stop in time.
Function ${un}servisiDurdur
  Push $R0
  Push $R1
  Call ${un}servisHali
  Pop $R0
  ${If} $R0 == YOK
  ${OrIf} $R0 == STOPPED
    StrCpy $R0 1
  ${Else}
    DetailPrint "${SERVIS_ADI} durduruluyor..."
    nsExec::ExecToStack '${SC} stop ${SERVIS_ADI}'
    Pop $R0
    Pop $R0
    StrCpy $R1 0
    ${Do}
      Call ${un}servisHali
      Pop $R0
      ${If} $R0 == YOK
      ${OrIf} $R0 == STOPPED
        StrCpy $R0 1
        ${Break}
      ${EndIf}
      ${If} $R1 >= ${DURMA_BEKLEME_YARIM_SANIYE}
        StrCpy $R0 0
        ${Break}
      ${EndIf}
      Sleep 500
      IntOp $R1 $R1 + 1
    ${Loop}
    ${If} $R0 == 1
      DetailPrint "${SERVIS_ADI} durdu."
    ${EndIf}
  ${EndIf}
  Pop $R1
  Exch $R0
FunctionEnd

!macroend
