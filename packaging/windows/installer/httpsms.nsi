; The Windows installer: httpsms.exe and httpsms-send.exe for the current
; user or for all users, a Start menu entry whose working folder the user
; can write, and an entry in Apps & features. makensis gets the version and
; the files from the build (-D), and reads this file as UTF-8.

; A 64-bit installer, as the programs are: it runs where they run.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "HTTP 手機簡訊"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\httpsms"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "httpsms"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh

Name "${PRODUCT}"
OutFile "${OUTPUT}"
BrandingText "httpsms ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Var WorkFolder

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The program reads "ErrCode.txt" and writes "SMSLog.txt" in its working
; folder, and the program folder is not the user's to write: the user's own
; Documents folder (the public one for an all-users install) holds them.
; The example table goes there only when the user has none yet.
Section "httpsms" Main
  SetOutPath "$INSTDIR"
  File "/oname=httpsms.exe" "${WINDOW_EXE}"
  !ifdef SEND_EXE
    File "/oname=httpsms-send.exe" "${SEND_EXE}"
  !endif
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=ErrCode.txt" "${ERRCODE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  StrCpy $WorkFolder "$DOCUMENTS\httpsms"
  CreateDirectory "$WorkFolder"
  ${IfNot} ${FileExists} "$WorkFolder\ErrCode.txt"
    CopyFiles /SILENT "$INSTDIR\ErrCode.txt" "$WorkFolder\ErrCode.txt"
  ${EndIf}
  SetOutPath "$WorkFolder"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\httpsms.exe" "" "$INSTDIR\httpsms.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\httpsms.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The programs and the entry go; the working folder, with the user's
; "ErrCode.txt" and "SMSLog.txt", stays.
Section "Uninstall"
  Delete "$INSTDIR\httpsms.exe"
  Delete "$INSTDIR\httpsms-send.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\ErrCode.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
