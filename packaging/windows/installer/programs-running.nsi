; programs-running.exe: the MSI's check, before it changes anything, that
; no program of the install folder (/D=, last on the command line) runs.
; Interactively it asks the user to close the one that does; with /S, or
; when the user cancels, it ends with status 2 and the MSI fails without a
; change. It shows no window of its own, so it carries no icon (NSIS's own
; small one) and the MSI keeps its size.
Target amd64-unicode
Unicode true
RequestExecutionLevel user
SetCompressor /SOLID lzma
!include LogicLib.nsh
!include "${INCLUDE}\ProgramsRunning.nsh"

Name "HTTP 手機簡訊"
OutFile "${PROGRAMS_RUNNING_OUTPUT}"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\TradChinese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
!insertmacro HTTPSMS_PROGRAM_RUNNING_TEXT
VIProductVersion "${NUMERIC_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "HTTP 手機簡訊"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "HTTP 手機簡訊: are its programs running?"
VIAddVersionKey /LANG=0 "CompanyName" "the httpsms authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the httpsms authors, MIT License"

!insertmacro HTTPSMS_PROGRAMS_RUNNING ""

Function .onInit
  Call WaitForPrograms
  SetErrorLevel 0
  Quit
FunctionEnd

Section
SectionEnd
