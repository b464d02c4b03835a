; The installer of TirvolX100 for Windows, built by makensis (installer.sh gives the defines):
;   VERSION     the program's version
;   OUTFILE     the installer to write
;   FILES       the generated list of what to install (File lines, one folder at a time)
;   ICON        the program's icon (.ico), also the installer's
;   REMOVE      the generated list of what the uninstaller removes: the same files, then their
;               folders when they are left empty
; Installs for all users into Program Files: the programs, their DLLs, the sample map, a
; Start-menu entry, .dif and .mnu opened by the window, and an uninstaller listed among the
; installed programs. The user's own maps live in %APPDATA%\TirvolX100\maps: neither the
; installer nor the uninstaller touches them.
; A 64-bit installer for a 64-bit program: it runs where the program can.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define APP "TirvolX100"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "Software\${APP}" "InstallDir"
BrandingText "${APP} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tirvolx100.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Makes EXT open with the window (PROGID); the extension's former program is kept, to be given
; back on removal. TAG makes the labels of each use unique.
!macro Associate EXT PROGID DESCRIPTION TAG
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  StrCmp $0 "${PROGID}" associate_${TAG}_take
  StrCmp $0 "" associate_${TAG}_take
  WriteRegStr HKLM "Software\${APP}\Associations" "${EXT}" "$0"
associate_${TAG}_take:
  WriteRegStr HKLM "Software\Classes\${EXT}" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tirvolx100.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tirvolx100.exe" "%1"'
!macroend

; Gives EXT back to its former program, or to none; a key left with nothing in it goes. An
; EXT another program took meanwhile stays as it is.
!macro Dissociate EXT PROGID TAG
  DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  EnumRegValue $0 HKLM "Software\Classes\${EXT}\OpenWithProgids" 0
  StrCmp $0 "" 0 dissociate_${TAG}_default
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithProgids"
dissociate_${TAG}_default:
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  StrCmp $0 "${PROGID}" 0 dissociate_${TAG}_done
  ReadRegStr $1 HKLM "Software\${APP}\Associations" "${EXT}"
  StrCmp $1 "" dissociate_${TAG}_none
  WriteRegStr HKLM "Software\Classes\${EXT}" "" "$1"
  Goto dissociate_${TAG}_done
dissociate_${TAG}_none:
  ; Nothing to give back: the key goes when nothing else is left in it (the first value's
  ; name is empty only when there is none, now that the default value is gone).
  DeleteRegValue HKLM "Software\Classes\${EXT}" ""
  EnumRegValue $0 HKLM "Software\Classes\${EXT}" 0
  EnumRegKey $1 HKLM "Software\Classes\${EXT}" 0
  StrCmp "$0$1" "" 0 dissociate_${TAG}_done
  DeleteRegKey HKLM "Software\Classes\${EXT}"
dissociate_${TAG}_done:
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
!macroend

Section
  SetShellVarContext all
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\tirvolx100.exe" "" \
    "$INSTDIR\tirvolx100.exe" 0 SW_SHOWNORMAL "" "Редактор меню кнопок прошивок X100"

  !insertmacro Associate ".dif" "TirvolX100.Patch" "Патч прошивки X100" patch
  !insertmacro Associate ".mnu" "TirvolX100.Map" "Карта ресурсов прошивки X100" map
  ; Explorer shows the new icons and programs at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "Software\${APP}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tirvolx100.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}.lnk"
  !insertmacro Dissociate ".dif" "TirvolX100.Patch" patch
  !insertmacro Dissociate ".mnu" "TirvolX100.Map" map
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  !include "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\${APP}"
SectionEnd
