; AirlinerGaugePack-VERSION-setup.exe: puts the pack into the simulator and takes it out again.
; An ANSI installer (Windows 98 SE and later). Built by scripts/package:
;   makensis -DVERSION=... -DPACK=<the pack folder> -DHELPER=<panel_popup.exe>
;            -DMODULES=<pack_modules.nsh> -DOUTFILE=<setup.exe> setup.nsi
;
; What it changes, and how the uninstaller finds it again (install.ini in the pack's folder):
;   SIM\Gauges\<module>            the four modules; one already there is renamed to
;                                  <module>.kept-by-setup first and put back on uninstall
;   SIM\Aircraft\<A>\panel\panel.cfg  the pop-up window, added and taken out by panel_popup.exe
;                                  (the file as it was is kept in Backups\<A>\panel.cfg)
;   INSTDIR                        the catalogue, INSTALL.txt, the helper, the uninstaller
;   Start menu folder, and the entry in the list of installed programs
;
; Silent: setup.exe /S /SIM=<simulator folder> [/AIRCRAFT=<aircraft folder name>] [/LOG=<file>]
;         [/D=<pack folder>]; the uninstaller: uninstall.exe /S [/LOG=<file>]. Every line the
; installer shows is also written to the log; exit status 0 when done, 2 when refused.

Unicode false
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include ${MODULES}

!define PACK_NAME "Airliner Gauge Pack"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\AirlinerGaugePack"
!define START_MENU "$SMPROGRAMS\${PACK_NAME}"
!define KEPT ".kept-by-setup"
; The registry key the simulator's 2002, 2000 and 98 versions (8.0, 7.0, 6.0) write its folder under.
!define SIM_KEY "SOFTWARE\Microsoft\Microsoft Games\Flight Simulator"
; panel_popup.exe's exit statuses.
!define HELPER_CHANGED 0
!define HELPER_UNCHANGED 10
!define HELPER_LEFT_ALONE 11
!define REFUSED 2

Name "${PACK_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PACK_NAME}"
BrandingText "${PACK_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PACK_NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PACK_NAME} setup"
VIAddVersionKey "LegalCopyright" ""

Var SimDir
Var Aircraft      ; folder name under SIM\Aircraft, "" for none
Var LogFile
Var AircraftList  ; the list box on the aircraft page
Var Record        ; INSTDIR\install.ini

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This puts the ${PACK_NAME} ${VERSION} into Microsoft Flight Simulator 98, 2000 or 2002: the four gauges into its Gauges folder and, if you like, a pop-up window with them into one aircraft's panel.$\r$\n$\r$\nIt changes no line of a panel.cfg but those it adds, keeps a copy of the file as it was, and its uninstaller leaves the simulator's folder exactly as it found it.$\r$\n$\r$\nClose the simulator before you go on."
!insertmacro MUI_PAGE_WELCOME

!define MUI_PAGE_HEADER_TEXT "Simulator folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where is the simulator installed?"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the simulator's own folder: the one that holds its Gauges and Aircraft folders (for example C:\Program Files\Microsoft Games\FS2002)."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Simulator folder"
!define MUI_DIRECTORYPAGE_VARIABLE $SimDir
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE SimFolderLeave
!insertmacro MUI_PAGE_DIRECTORY

Page custom AircraftPage AircraftLeave

!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "The gauges are in the simulator's Gauges folder. In the aircraft you chose, open their window from the Views menu: Instrument Panel, Airliner gauges.$\r$\n$\r$\nThe catalogue and INSTALL.txt are in the Start menu, ${PACK_NAME}."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\INSTALL.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show INSTALL.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- shared by setup and the uninstaller -------------------------------------------------

; Say LINE: in the details list and in the /LOG file.
!macro SayMacro un
  Function ${un}Say
    Exch $0
    ${Do}
      StrCpy $1 $0 1 -1
      ${If} $1 != "$\n"
      ${AndIf} $1 != "$\r"
        ${Break}
      ${EndIf}
      StrCpy $0 $0 -1
    ${Loop}
    DetailPrint "$0"
    ${If} $LogFile != ""
      ClearErrors
      FileOpen $1 "$LogFile" a
      ${IfNot} ${Errors}
        FileSeek $1 0 END
        FileWrite $1 "$0$\r$\n"
        FileClose $1
      ${EndIf}
    ${EndIf}
    Pop $0
  FunctionEnd
!macroend
!insertmacro SayMacro ""
!insertmacro SayMacro "un."
!macro Say line
  Push "${line}"
  Call Say
!macroend
!macro unSay line
  Push "${line}"
  Call un.Say
!macroend

; $R0: the command line's options, "/NAME=a b" written as /NAME=a b" so that GetOptions finds
; each option whether the quotes wrap the option (as Windows programs quote an argument) or its
; value (/NAME="a b").
!macro ReadParameters
  ${GetParameters} $R0
  ${WordReplace} $R0 '"/' '/' '+' $R0
!macroend

; OPTION into VAR, "" when not given; a quote left from the whole option quoted goes.
!macro GetOption option var
  ClearErrors
  ${GetOptions} $R0 "${option}" ${var}
  ${If} ${Errors}
    StrCpy ${var} ""
  ${EndIf}
  StrCpy $R9 ${var} 1 -1
  ${If} $R9 == '"'
    StrCpy ${var} ${var} -1
  ${EndIf}
!macroend

!macro ReadLogOption
  !insertmacro ReadParameters
  !insertmacro GetOption "/LOG=" $LogFile
!macroend

; --- setup ---------------------------------------------------------------------------------

; $SimDir from one version's registry entry when it names a folder with Gauges.
!macro TrySimulatorKey version
  ${If} $SimDir == ""
    ReadRegStr $R4 HKLM "${SIM_KEY}\${version}" "EXE Path"
    ${If} $R4 == ""
      ReadRegStr $R4 HKCU "${SIM_KEY}\${version}" "EXE Path"
    ${EndIf}
    ; "C:\FS2002\" and "C:\FS2002" alike.
    StrCpy $R5 $R4 1 -1
    ${If} $R5 == "\"
      StrCpy $R4 $R4 -1
    ${EndIf}
    ${If} $R4 != ""
    ${AndIf} ${FileExists} "$R4\Gauges\*.*"
      StrCpy $SimDir $R4
    ${EndIf}
  ${EndIf}
!macroend

Function FindSimulator
  StrCpy $SimDir ""
  !insertmacro TrySimulatorKey 8.0
  !insertmacro TrySimulatorKey 7.0
  !insertmacro TrySimulatorKey 6.0
FunctionEnd

Function .onInit
  !insertmacro ReadLogOption
  !insertmacro GetOption "/SIM=" $SimDir
  ${If} $SimDir == ""
    Call FindSimulator
    ${If} $SimDir == ""
    ${AndIfNot} ${Silent}
      StrCpy $SimDir "$PROGRAMFILES\Microsoft Games\FS2002"
    ${EndIf}
  ${EndIf}
  !insertmacro GetOption "/AIRCRAFT=" $Aircraft
  ${If} ${Silent}
    Call CheckChoices
  ${EndIf}
FunctionEnd

; In silent mode the pages do not run: the same checks, and a refusal ends setup with status 2.
Function CheckChoices
  ${IfNot} ${FileExists} "$SimDir\Gauges\*.*"
    ${If} $SimDir == ""
      StrCpy $0 "setup: no simulator folder given and none found in the registry: give it as /SIM=FOLDER"
    ${Else}
      StrCpy $0 "setup: $SimDir has no Gauges folder, so it is not the simulator's folder: give the folder that holds Gauges and Aircraft; nothing was installed"
    ${EndIf}
    !insertmacro Say $0
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
  ${If} $Aircraft != ""
  ${AndIfNot} ${FileExists} "$SimDir\Aircraft\$Aircraft\panel\panel.cfg"
    !insertmacro Say "setup: $SimDir\Aircraft\$Aircraft has no panel\panel.cfg: give the name of an aircraft's folder that has one, or no /AIRCRAFT; nothing was installed"
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
FunctionEnd

Function SimFolderLeave
  StrCpy $R0 $SimDir 1 -1
  ${If} $R0 == "\"
    StrCpy $SimDir $SimDir -1
  ${EndIf}
  ${IfNot} ${FileExists} "$SimDir\Gauges\*.*"
    MessageBox MB_ICONEXCLAMATION|MB_OK "$SimDir has no Gauges folder, so it is not the simulator's folder.$\r$\n$\r$\nChoose the folder that holds the simulator's Gauges and Aircraft folders."
    Abort
  ${EndIf}
FunctionEnd

!define NO_AIRCRAFT "(none: only put the gauges into the Gauges folder)"

Function AircraftPage
  !insertmacro MUI_HEADER_TEXT "Aircraft" "Which aircraft gets the pop-up window with the four gauges?"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 30u "The aircraft in $SimDir\Aircraft that have a panel\panel.cfg. Setup adds a window of its own to the one you choose (open it from the Views menu) and changes no other line; its uninstaller takes the lines out again."
  Pop $0
  ${NSD_CreateListBox} 0 34u 100% 100u ""
  Pop $AircraftList
  ${NSD_LB_AddString} $AircraftList "${NO_AIRCRAFT}"
  FindFirst $R0 $R1 "$SimDir\Aircraft\*.*"
  ${DoWhile} $R1 != ""
    ${If} $R1 != "."
    ${AndIf} $R1 != ".."
    ${AndIf} ${FileExists} "$SimDir\Aircraft\$R1\panel\panel.cfg"
      ${NSD_LB_AddString} $AircraftList $R1
    ${EndIf}
    FindNext $R0 $R1
  ${Loop}
  FindClose $R0
  ${If} $Aircraft == ""
    ${NSD_LB_SelectString} $AircraftList "${NO_AIRCRAFT}"
  ${Else}
    ${NSD_LB_SelectString} $AircraftList $Aircraft
  ${EndIf}
  ${NSD_SetFocus} $AircraftList
  nsDialogs::Show
FunctionEnd

Function AircraftLeave
  ${NSD_LB_GetSelection} $AircraftList $Aircraft
  ${If} $Aircraft == "${NO_AIRCRAFT}"
    StrCpy $Aircraft ""
  ${EndIf}
FunctionEnd

; The panel.cfg edit comes first: when it is refused, nothing else has been changed yet.
Function AddPopupWindow
  ${If} $Aircraft == ""
    Return
  ${EndIf}
  StrCpy $R1 "$SimDir\Aircraft\$Aircraft\panel\panel.cfg"
  StrCpy $R2 "$INSTDIR\Backups\$Aircraft\panel.cfg"
  CreateDirectory "$INSTDIR\Backups\$Aircraft"
  nsExec::ExecToStack '"$PLUGINSDIR\panel_popup.exe" add "$R1" --backup "$R2"'
  Pop $R3
  Pop $R4
  !insertmacro Say $R4
  ${If} $R3 == ${HELPER_CHANGED}
    Call RecordPanel
  ${ElseIf} $R3 != ${HELPER_UNCHANGED}
    RMDir "$INSTDIR\Backups\$Aircraft"
    RMDir "$INSTDIR\Backups"
    RMDir "$INSTDIR"
    !insertmacro Say "setup: nothing was installed."
    MessageBox MB_ICONSTOP|MB_OK "$R4$\r$\n$\r$\nNothing was installed." /SD IDOK
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
FunctionEnd

; [Panels] Count=N, PanelK=panel.cfg, BackupK=its copy; one entry per file.
Function RecordPanel
  ReadINIStr $R5 $Record "Panels" "Count"
  IntOp $R5 $R5 + 0
  ${For} $R6 1 $R5
    ReadINIStr $R7 $Record "Panels" "Panel$R6"
    ${If} $R7 == $R1
      Return
    ${EndIf}
  ${Next}
  IntOp $R5 $R5 + 1
  WriteINIStr $Record "Panels" "Panel$R5" $R1
  WriteINIStr $Record "Panels" "Backup$R5" $R2
  WriteINIStr $Record "Panels" "Count" $R5
FunctionEnd

; One module into SIM\Gauges. A file there that setup did not put there is kept aside.
!macro PlaceModule name
  ReadINIStr $R1 $Record "Gauges" "${name}"
  ${If} $R1 == ""
    StrCpy $R1 "added"
    ${If} ${FileExists} "$SimDir\Gauges\${name}"
      ClearErrors
      Rename "$SimDir\Gauges\${name}" "$SimDir\Gauges\${name}${KEPT}"
      ${If} ${Errors}
        !insertmacro Say "setup: $SimDir\Gauges\${name} could not be renamed (in use by the simulator?); setup stops here"
        SetErrorLevel ${REFUSED}
        Abort
      ${EndIf}
      !insertmacro Say "Kept the ${name} that was there as ${name}${KEPT}; the uninstaller puts it back"
      StrCpy $R1 "kept"
    ${EndIf}
    WriteINIStr $Record "Gauges" "${name}" $R1
  ${EndIf}
  SetOutPath "$SimDir\Gauges"
  File "${PACK}\Gauges\${name}"
  SetOutPath "$INSTDIR\Gauges"
  File "${PACK}\Gauges\${name}"
!macroend

; Before anything changes: a module to keep aside whose kept name is taken stops setup.
!macro CheckModule name
  ReadINIStr $R1 $Record "Gauges" "${name}"
  ${If} $R1 == ""
  ${AndIf} ${FileExists} "$SimDir\Gauges\${name}"
  ${AndIf} ${FileExists} "$SimDir\Gauges\${name}${KEPT}"
    !insertmacro Say "setup: $SimDir\Gauges\${name}${KEPT} is in the way of keeping the ${name} that is there aside: move one of them; nothing was installed"
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
!macroend

Section "Install"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\panel_popup.exe" "${HELPER}"
  StrCpy $Record "$INSTDIR\install.ini"
  ReadINIStr $R0 $Record "Simulator" "Folder"
  ${If} $R0 != ""
  ${AndIf} $R0 != $SimDir
    !insertmacro Say "setup: the pack is installed in $R0; uninstall it there first (Start menu, ${PACK_NAME}); nothing was changed"
    MessageBox MB_ICONSTOP|MB_OK "The pack is installed in $R0. Uninstall it there first." /SD IDOK
    SetErrorLevel ${REFUSED}
    Quit
  ${EndIf}
  !insertmacro PACK_MODULES CheckModule
  Call AddPopupWindow

  ; The pack's folder and the uninstaller before the Gauges folder, so that whatever happens
  ; next can be undone.
  SetOutPath "$INSTDIR"
  WriteINIStr $Record "Simulator" "Folder" $SimDir
  WriteINIStr $Record "Simulator" "Version" "${VERSION}"
  File "${PACK}\kestrava.exe"
  File "${PACK}\INSTALL.txt"
  File "${PACK}\panel.cfg.add.txt"
  File "${HELPER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PACK_NAME} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SetShellVarContext all
  CreateDirectory "${START_MENU}"
  CreateShortCut "${START_MENU}\Panel catalogue.lnk" "$INSTDIR\kestrava.exe"
  CreateShortCut "${START_MENU}\Installing the gauges.lnk" "$INSTDIR\INSTALL.txt"
  CreateShortCut "${START_MENU}\Uninstall ${PACK_NAME}.lnk" "$INSTDIR\uninstall.exe"

  !insertmacro PACK_MODULES PlaceModule
  !insertmacro Say "setup: ${PACK_NAME} ${VERSION} is installed in $SimDir"
SectionEnd

; --- the uninstaller ----------------------------------------------------------------------

Function un.onInit
  !insertmacro ReadLogOption
FunctionEnd

Var PanelsLeft  ; 1 when a panel.cfg kept lines the pilot changed: its copy stays in Backups

Function un.RemovePopupWindows
  StrCpy $PanelsLeft 0
  ReadINIStr $R5 $Record "Panels" "Count"
  IntOp $R5 $R5 + 0
  ${For} $R6 1 $R5
    ReadINIStr $R1 $Record "Panels" "Panel$R6"
    ReadINIStr $R2 $Record "Panels" "Backup$R6"
    nsExec::ExecToStack '"$INSTDIR\panel_popup.exe" remove "$R1" --backup "$R2"'
    Pop $R3
    Pop $R4
    !insertmacro unSay $R4
    ${If} $R3 != ${HELPER_CHANGED}
    ${AndIf} $R3 != ${HELPER_UNCHANGED}
      StrCpy $PanelsLeft 1
      !insertmacro unSay "The panel.cfg as it was before setup stays in $R2"
    ${EndIf}
  ${Next}
FunctionEnd

!macro RemoveModule name
  ReadINIStr $R1 $Record "Gauges" "${name}"
  ${If} $R1 == "added"
  ${OrIf} $R1 == "kept"
    Delete "$SimDir\Gauges\${name}"
  ${EndIf}
  ${If} $R1 == "kept"
    Rename "$SimDir\Gauges\${name}${KEPT}" "$SimDir\Gauges\${name}"
    !insertmacro unSay "Put back the ${name} that was there before"
  ${EndIf}
!macroend

!macro RemovePackCopy name
  Delete "$INSTDIR\Gauges\${name}"
!macroend

Section "Uninstall"
  StrCpy $Record "$INSTDIR\install.ini"
  ReadINIStr $SimDir $Record "Simulator" "Folder"
  Call un.RemovePopupWindows
  ${If} $SimDir != ""
    !insertmacro PACK_MODULES RemoveModule
  ${EndIf}

  SetShellVarContext all
  Delete "${START_MENU}\Panel catalogue.lnk"
  Delete "${START_MENU}\Installing the gauges.lnk"
  Delete "${START_MENU}\Uninstall ${PACK_NAME}.lnk"
  RMDir "${START_MENU}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  !insertmacro PACK_MODULES RemovePackCopy
  RMDir "$INSTDIR\Gauges"
  Delete "$INSTDIR\kestrava.exe"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\panel.cfg.add.txt"
  Delete "$INSTDIR\panel_popup.exe"
  ${If} $PanelsLeft == 0
    RMDir /r "$INSTDIR\Backups"
    Delete $Record
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  !insertmacro unSay "${PACK_NAME} is uninstalled"
SectionEnd

