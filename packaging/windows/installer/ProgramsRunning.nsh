; A program of the install folder that is running cannot be replaced or
; removed: Windows refuses to open a running program's file for writing, so
; trying to (without writing a byte) tells whether it runs. Only the
; programs of this folder count; a copy elsewhere does not.

; The message WaitForPrograms shows, in each language; inserted once the
; languages are loaded.
!macro HTTPSMS_PROGRAM_RUNNING_TEXT
  LangString ProgramRunning ${LANG_TRADCHINESE} \
    "$R9 正在執行（$INSTDIR）。$\r$\n請先關閉它，再按「重試」；按「取消」則結束，什麼都不改。"
  LangString ProgramRunning ${LANG_ENGLISH} \
    "$R9 is running ($INSTDIR).$\r$\nClose it, then press Retry; Cancel ends here and changes nothing."
!macroend

; The functions below for the installer (PREFIX "") or the uninstaller
; (PREFIX "un.").
!macro HTTPSMS_PROGRAMS_RUNNING PREFIX
  ; Sets $R9 to $R8 when the program $INSTDIR\$R8 is there and in use.
  Function ${PREFIX}ProgramInUse
    ${If} ${FileExists} "$INSTDIR\$R8"
      ClearErrors
      FileOpen $R7 "$INSTDIR\$R8" a
      ${If} ${Errors}
        StrCpy $R9 $R8
      ${Else}
        FileClose $R7
      ${EndIf}
    ${EndIf}
  FunctionEnd

  ; Returns once no program of $INSTDIR runs. Interactively it asks the
  ; user to close the one that does and waits for Retry; Cancel, or a
  ; silent run, ends with exit status 2 before anything was changed.
  Function ${PREFIX}WaitForPrograms
    ${Do}
      StrCpy $R9 ""
      StrCpy $R8 httpsms.exe
      Call ${PREFIX}ProgramInUse
      StrCpy $R8 httpsms-send.exe
      Call ${PREFIX}ProgramInUse
      ${If} $R9 == ""
        Return
      ${EndIf}
      ${If} ${Silent}
        SetErrorLevel 2
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" IDRETRY retry
      SetErrorLevel 2
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
