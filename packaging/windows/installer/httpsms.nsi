; The Windows installer: httpsms.exe and httpsms-send.exe for the current
; user or for all users, a Start menu entry that starts the window in the
; user's own working folder and one that opens that folder, and an entry in
; Apps & features. An existing install, of either kind, is upgraded where
; it is. makensis gets the version and the files from the build (-D), and
; reads this file as UTF-8.
;
; Exit status: 0 done; 1 cancelled by the user; 2 a program of the install
; folder is running (nothing was changed); 3 the command line asks for
; another kind of install or another folder than the existing install's
; (nothing was changed).

; A 64-bit installer, as the programs are: it runs where they run.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; A file that cannot be written ends the install instead of being skipped.
AllowSkipFiles off

!define PRODUCT "HTTP 手機簡訊"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\httpsms"
!define ACTIVE_SETUP_KEY "Software\Microsoft\Active Setup\Installed Components\httpsms"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "httpsms"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${INCLUDE}\UserFolder.nsh"
!include "${INCLUDE}\ProgramsRunning.nsh"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
BrandingText "httpsms ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_ABORTWARNING

Var CommandLineDir
Var Upgrading
Var WelcomeText

!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpgrading
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenWorkFolder)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenWorkFolder
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

!insertmacro HTTPSMS_PROGRAM_RUNNING_TEXT
LangString InstalledElsewhere ${LANG_TRADCHINESE} \
  "${PRODUCT} 已安裝在 $R1（$R0）。$\r$\n要換一種安裝或換資料夾，請先解除安裝它。"
LangString InstalledElsewhere ${LANG_ENGLISH} \
  "${PRODUCT} is already installed in $R1 ($R0).$\r$\nUninstall it first to install it another way or in another folder."
LangString NeedsAdministrator ${LANG_TRADCHINESE} \
  "${PRODUCT} 已為所有使用者安裝在 $R1。$\r$\n請以系統管理員身分執行安裝程式來升級它。"
LangString NeedsAdministrator ${LANG_ENGLISH} \
  "${PRODUCT} is installed for all users in $R1.$\r$\nRun the setup as an administrator to upgrade it."
LangString WelcomeNew ${LANG_TRADCHINESE} \
  "這會安裝 ${PRODUCT} ${VERSION}。$\r$\n$\r$\n視窗在您自己的「文件\httpsms」資料夾讀取 ErrCode.txt、寫入 SMSLog.txt。"
LangString WelcomeNew ${LANG_ENGLISH} \
  "This installs ${PRODUCT} ${VERSION}.$\r$\n$\r$\nThe window reads ErrCode.txt and writes SMSLog.txt in your own Documents\httpsms folder."
LangString WelcomeUpgrade ${LANG_TRADCHINESE} \
  "這會把 $INSTDIR 中的 ${PRODUCT} $R2 升級為 ${VERSION}。$\r$\n$\r$\n您的 ErrCode.txt 與 SMSLog.txt 都保留。"
LangString WelcomeUpgrade ${LANG_ENGLISH} \
  "This upgrades ${PRODUCT} $R2 in $INSTDIR to ${VERSION}.$\r$\n$\r$\nYour ErrCode.txt and SMSLog.txt stay as they are."
LangString OpenWorkFolder ${LANG_TRADCHINESE} "開啟工作資料夾（ErrCode.txt、SMSLog.txt）"
LangString OpenWorkFolder ${LANG_ENGLISH} "Open the working folder (ErrCode.txt, SMSLog.txt)"

VIProductVersion "${NUMERIC_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "CompanyName" "the httpsms authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the httpsms authors, MIT License"

!insertmacro HTTPSMS_PROGRAMS_RUNNING ""
!insertmacro HTTPSMS_PROGRAMS_RUNNING "un."

; $R0 without a trailing backslash, for comparing folders.
!macro HTTPSMS_TRIM_SLASH
  ${If} "$R0" != ""
    StrCpy $R9 "$R0" "" -1
    ${If} $R9 == "\"
      StrCpy $R0 "$R0" -1
    ${EndIf}
  ${EndIf}
!macroend

; Ends the setup, before anything was changed, with $(reason) and status 3.
!macro HTTPSMS_REFUSE REASON
  MessageBox MB_OK|MB_ICONSTOP "$(${REASON})" /SD IDOK
  SetErrorLevel 3
  Quit
!macroend

Function .onInit
  ; MultiUser's defaults replace the folder of /D=: kept here for later.
  StrCpy $CommandLineDir $INSTDIR
  !insertmacro MULTIUSER_INIT
  Call FindExistingInstall
  ${If} $Upgrading == 1
    ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
    StrCpy $WelcomeText "$(WelcomeUpgrade)"
  ${Else}
    StrCpy $WelcomeText "$(WelcomeNew)"
    ${If} $CommandLineDir != ""
      StrCpy $INSTDIR $CommandLineDir
    ${EndIf}
  ${EndIf}
FunctionEnd

; An install there already (its Apps & features entry names its folder) is
; upgraded in its kind and folder: the all-users one where the user may
; write it, else the user's own. /AllUsers, /CurrentUser or /D= that ask
; for another are refused rather than making a second copy.
Function FindExistingInstall
  ${GetParameters} $R3
  StrCpy $R4 ""
  ClearErrors
  ${GetOptions} $R3 "/AllUsers" $R5
  ${IfNot} ${Errors}
    StrCpy $R4 AllUsers
  ${EndIf}
  ClearErrors
  ${GetOptions} $R3 "/CurrentUser" $R5
  ${IfNot} ${Errors}
    StrCpy $R4 CurrentUser
  ${EndIf}
  ReadRegStr $R6 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $R7 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $R0 ""
  ${If} $R4 == AllUsers
    ${If} $R6 != ""
      StrCpy $R0 AllUsers
    ${ElseIf} $R7 != ""
      StrCpy $R0 CurrentUser
      StrCpy $R1 $R7
      !insertmacro HTTPSMS_REFUSE InstalledElsewhere
    ${EndIf}
  ${ElseIf} $R4 == CurrentUser
    ${If} $R7 != ""
      StrCpy $R0 CurrentUser
    ${ElseIf} $R6 != ""
      StrCpy $R0 AllUsers
      StrCpy $R1 $R6
      !insertmacro HTTPSMS_REFUSE InstalledElsewhere
    ${EndIf}
  ${ElseIf} $R6 != ""
    ${If} $MultiUser.Privileges == "Admin"
    ${OrIf} $MultiUser.Privileges == "Power"
      StrCpy $R0 AllUsers
    ${ElseIf} $R7 != ""
      StrCpy $R0 CurrentUser
    ${Else}
      StrCpy $R1 $R6
      !insertmacro HTTPSMS_REFUSE NeedsAdministrator
    ${EndIf}
  ${ElseIf} $R7 != ""
    StrCpy $R0 CurrentUser
  ${EndIf}
  ${If} $R0 == ""
    Return
  ${EndIf}
  ${If} $R0 == AllUsers
    Call MultiUser.InstallMode.AllUsers
    StrCpy $R1 $R6
  ${Else}
    Call MultiUser.InstallMode.CurrentUser
    StrCpy $R1 $R7
  ${EndIf}
  StrCpy $R8 $R0
  ${If} $CommandLineDir != ""
    StrCpy $R0 $CommandLineDir
    !insertmacro HTTPSMS_TRIM_SLASH
    StrCpy $R5 $R0
    StrCpy $R0 $R1
    !insertmacro HTTPSMS_TRIM_SLASH
    ${If} $R0 != $R5
      StrCpy $R0 $R8
      !insertmacro HTTPSMS_REFUSE InstalledElsewhere
    ${EndIf}
  ${EndIf}
  StrCpy $INSTDIR $R1
  StrCpy $Upgrading 1
FunctionEnd

Function SkipWhenUpgrading
  ${If} $Upgrading == 1
    Abort
  ${EndIf}
FunctionEnd

Function DirectoryPre
  Call SkipWhenUpgrading
  ; The install mode page has put its default in place of /D=.
  ${If} $CommandLineDir != ""
    StrCpy $INSTDIR $CommandLineDir
  ${EndIf}
FunctionEnd

Function OpenWorkFolder
  ReadEnvStr $R0 USERPROFILE
  ExecShell "open" "$R0\Documents\httpsms"
FunctionEnd

Function un.onInit
  ; The last step of an uninstall that ran in its folder (below): a copy
  ; of the uninstaller, run from the temporary folder, removes the
  ; uninstaller once it has ended, and the folder with it.
  ${GetParameters} $R3
  ClearErrors
  ${GetOptions} $R3 "/RemoveUninstaller" $R5
  ${IfNot} ${Errors}
    Call un.RemoveUninstaller
    Quit
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
  ; Without /AllUsers or /CurrentUser the install's own entry tells.
  ClearErrors
  ${GetOptions} $R3 "/AllUsers" $R5
  ${If} ${Errors}
    ClearErrors
    ${GetOptions} $R3 "/CurrentUser" $R5
    ${If} ${Errors}
      ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      !insertmacro HTTPSMS_TRIM_SLASH
      StrCpy $R1 $R0
      StrCpy $R0 $INSTDIR
      !insertmacro HTTPSMS_TRIM_SLASH
      ${If} $R0 == $R1
        Call un.MultiUser.InstallMode.CurrentUser
      ${Else}
        Call un.MultiUser.InstallMode.AllUsers
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; The working folder is the user's: the example table goes there only when
; the user has none yet, whatever the install mode. For an all-users
; install every other user gets theirs at their next logon (Active Setup).
Section "httpsms" Main
  Call WaitForPrograms
  SetOutPath "$INSTDIR"
  File "${STAGE}\httpsms.exe"
  !ifdef SEND_EXE
    File "${STAGE}\httpsms-send.exe"
  !endif
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\ErrCode.txt"
  File "/oname=user-folder.exe" "${USER_FOLDER_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !insertmacro HTTPSMS_USER_FOLDER "$INSTDIR\ErrCode.txt"
  ${If} $MultiUser.InstallMode == AllUsers
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "" "${PRODUCT}"
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "StubPath" '"$INSTDIR\user-folder.exe"'
    ; Active Setup reads the version as numbers between commas.
    WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "Version" "${COMMA_VERSION}"
    WriteRegDWORD HKLM "${ACTIVE_SETUP_KEY}" "IsInstalled" 1
    ; This user has theirs now.
    WriteRegStr HKCU "${ACTIVE_SETUP_KEY}" "Version" "${COMMA_VERSION}"
  ${EndIf}

  StrCpy $OUTDIR "${HTTPSMS_WORK_FOLDER}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\httpsms.exe" "" "$INSTDIR\httpsms.exe" 0
  CreateShortCut "$SMPROGRAMS\${PRODUCT} 工作資料夾.lnk" "${HTTPSMS_WORK_FOLDER}"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the httpsms authors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\httpsms.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  ; Run in its folder (_?=) the uninstaller returns when it is done.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Deletes the uninstaller once the process that ran from it has ended (for
; at most 30 s), then the folder if nothing else is left in it.
Function un.RemoveUninstaller
  StrCpy $R0 0
  ${Do}
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R0 $R0 + 1
  ${LoopUntil} $R0 >= 300
  RMDir "$INSTDIR"
FunctionEnd

; The programs and the entries go; every user's working folder, with their
; "ErrCode.txt" and "SMSLog.txt", stays.
Section "Uninstall"
  Call un.WaitForPrograms
  Delete "$INSTDIR\httpsms.exe"
  Delete "$INSTDIR\httpsms-send.exe"
  Delete "$INSTDIR\user-folder.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\ErrCode.txt"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} 工作資料夾.lnk"
  ${If} $MultiUser.InstallMode == AllUsers
    DeleteRegKey HKLM "${ACTIVE_SETUP_KEY}"
  ${EndIf}
  DeleteRegKey HKCU "${ACTIVE_SETUP_KEY}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; Run in place (_?=), this process holds its own file: a copy from the
  ; temporary folder removes it when this one has ended.
  StrCpy $R0 $INSTDIR
  !insertmacro HTTPSMS_TRIM_SLASH
  ${If} $EXEDIR == $R0
    Exec '"$INSTDIR\uninstall.exe" /RemoveUninstaller'
  ${Else}
    Call un.RemoveUninstaller
  ${EndIf}
SectionEnd
