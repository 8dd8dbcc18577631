; user-folder.exe: the per-user step of an install. For an all-users
; install Windows runs it (an Active Setup entry) once for each user at
; their next logon: it makes the user's working folder with the example
; table beside it. It asks for no rights, shows nothing, and changes no
; folder but the user's own. Its icon is the window's small one: it is seen
; only in the install folder, and the full one would add 50 KB to the MSI
; and the setup program.
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
SetCompressor /SOLID lzma
!include LogicLib.nsh
!include "${INCLUDE}\UserFolder.nsh"

Name "HTTP 手機簡訊"
OutFile "${USER_FOLDER_OUTPUT}"
Icon "${USER_FOLDER_ICON}"
VIProductVersion "${NUMERIC_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "HTTP 手機簡訊"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "HTTP 手機簡訊: the user's working folder"
VIAddVersionKey /LANG=0 "CompanyName" "the httpsms authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the httpsms authors, MIT License"

Section
  !insertmacro HTTPSMS_USER_FOLDER "$EXEDIR\ErrCode.txt"
SectionEnd
