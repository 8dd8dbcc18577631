; Each user's working folder, where the window reads "ErrCode.txt" and
; writes "SMSLog.txt": Documents\httpsms in the user's own profile, spelt
; through USERPROFILE so that one Start menu entry for all users starts the
; window in the folder of whoever starts it (Windows expands the variable in
; a shortcut's working folder).
!define HTTPSMS_WORK_FOLDER "%USERPROFILE%\Documents\httpsms"

; Makes the user's working folder with a table as its "ErrCode.txt" when
; it has none (never over the user's own), and leaves its path in $R0. The
; table is the one all users shared in the public Documents\httpsms, where
; earlier all-users installs worked, and otherwise the example TABLE.
!macro HTTPSMS_USER_FOLDER TABLE
  ReadEnvStr $R0 USERPROFILE
  StrCpy $R0 "$R0\Documents\httpsms"
  CreateDirectory "$R0"
  ${IfNot} ${FileExists} "$R0\ErrCode.txt"
    ReadEnvStr $R1 PUBLIC
    ${If} $R1 != ""
    ${AndIf} ${FileExists} "$R1\Documents\httpsms\ErrCode.txt"
      CopyFiles /SILENT "$R1\Documents\httpsms\ErrCode.txt" "$R0\ErrCode.txt"
    ${Else}
      CopyFiles /SILENT "${TABLE}" "$R0\ErrCode.txt"
    ${EndIf}
  ${EndIf}
!macroend
