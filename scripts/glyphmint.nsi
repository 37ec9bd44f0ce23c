; The Windows installer of Glyphmint, made by scripts/package.sh (makensis):
; a per-user install that needs no administrator rights, a Start-menu entry,
; the program in "Open with" for the pictures it opens, and an uninstaller that
; takes away every file, the entry and its registry keys.
;
; The installer is 32-bit, so that it runs on every Windows, and installs the
; 64-bit programs where Windows runs on x64 and the 32-bit ones elsewhere
; (32-bit Windows, and Windows on ARM, which runs 32-bit x86 programs in every
; version). An earlier install, of either kind, is replaced in place.
;
; package.sh defines VERSION (the CMake project's), VIVERSION (four numbers),
; SOURCE (the folder holding the 64-bit programs, README.txt and x86\ with the
; 32-bit programs), ICON and OUTFILE.

Target x86-unicode
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphmint"
; "Open with" offers the program for the pictures it opens.
!define APP_KEY "Software\Classes\Applications\Glyphmint.exe"

Name "Glyphmint ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Glyphmint"
; Where an earlier install is, unless /D= names another folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VIVERSION}"
VIAddVersionKey "ProductName" "Glyphmint"
VIAddVersionKey "FileDescription" "Glyphmint installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" ""

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro SupportedType EXTENSION
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" "${EXTENSION}" ""
!macroend

; The keys go where 64-bit programs, Explorer among them, read them.
!macro RegistryView
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RegistryView
FunctionEnd

Function un.onInit
  !insertmacro RegistryView
FunctionEnd

Section "Glyphmint"
  ; Per user: the Start menu and the registry of the current user only.
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ${If} ${IsNativeAMD64}
    File "${SOURCE}/Glyphmint.exe"
    File "${SOURCE}/glyphmint-cli.exe"
  ${Else}
    File "${SOURCE}/x86/Glyphmint.exe"
    File "${SOURCE}/x86/glyphmint-cli.exe"
  ${EndIf}
  File "${SOURCE}/README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The shortcut starts the program in its folder (SetOutPath above).
  CreateShortCut "$SMPROGRAMS\Glyphmint.lnk" "$INSTDIR\Glyphmint.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Glyphmint"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Glyphmint.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "Glyphmint"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\Glyphmint.exe" "%1"'
  !insertmacro SupportedType ".png"
  !insertmacro SupportedType ".jpg"
  !insertmacro SupportedType ".jpeg"
  !insertmacro SupportedType ".bmp"
  !insertmacro SupportedType ".gif"
  !insertmacro SupportedType ".ico"
  !insertmacro SupportedType ".tif"
  !insertmacro SupportedType ".tiff"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Glyphmint.lnk"
  Delete "$INSTDIR\Glyphmint.exe"
  Delete "$INSTDIR\glyphmint-cli.exe"
  Delete "$INSTDIR\README.txt"
  ; This runs from a copy of the uninstaller, and the original may still be
  ; ending, its file not yet deletable: tried again for up to ten seconds.
  StrCpy $0 0
  delete_uninstaller:
    Delete "$INSTDIR\Uninstall.exe"
    IfFileExists "$INSTDIR\Uninstall.exe" 0 uninstaller_deleted
    IntOp $0 $0 + 1
    IntCmp $0 100 uninstaller_deleted
    Sleep 100
    Goto delete_uninstaller
  uninstaller_deleted:
  ; Only when empty: icons the user saved here stay, and so does a folder that held other things.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${APP_KEY}"
SectionEnd
