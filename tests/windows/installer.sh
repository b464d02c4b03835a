#!/usr/bin/env bash
# The installer as an administrator runs it, silently (/S), into a fresh wine: every file of
# the shipped folder lands in Program Files\TirvolX100 with the uninstaller, the Start menu
# has the entry, .dif and .mnu open with the window (the .dif of another program given back
# afterwards), and the uninstaller (/S) removes every file it installed, the entry and the
# associations, leaving the user's own maps in %APPDATA%\TirvolX100\maps.
#
#   installer.sh tirvolx100-setup.exe STAGE
set -euo pipefail
setup=$(realpath "${1:?installer}")
stage=$(realpath "${2:?stage folder}")
command -v wine >/dev/null || { echo "SKIP: no wine"; exit 77; }
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
wineboot -i >/dev/null 2>&1 || fail "wineboot"

programs="$WINEPREFIX/drive_c/Program Files/TirvolX100"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TirvolX100.lnk"
maps="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/TirvolX100/maps"

# value KEY [NAME]: the value (the key's default without NAME), empty when there is none.
value() {
  local out
  if [ $# -eq 2 ]; then
    out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 0
  else
    out=$(wine reg query "$1" /ve 2>/dev/null) || return 0
  fi
  printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^    [^ ].*REG_[A-Z_]*    //p' | head -1
}
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: «$2», expected «$3»"
}

# Another program had .dif before.
wine reg add 'HKLM\Software\Classes\.dif' /ve /d OtherProgram.Diff /f >/dev/null 2>&1

wine "$setup" /S
wineserver -w

[ -d "$programs" ] || fail "nothing installed in Program Files\\TirvolX100"
expected=$( (cd "$stage" && find . -type f; echo ./uninstall.exe) | sort)
installed=$( (cd "$programs" && find . -type f) | sort)
[ "$installed" = "$expected" ] ||
  fail "installed files differ from the shipped folder: $(diff <(echo "$expected") <(echo "$installed") | tr '\n' ' ')"
(cd "$stage" && find . -type f) | while read -r f; do
  cmp -s "$stage/$f" "$programs/$f" || fail "$f installed with other bytes"
done
[ -f "$entry" ] || fail "no Start-menu entry"

command='"C:\Program Files\TirvolX100\tirvolx100.exe" "%1"'
expect ".dif" "$(value 'HKCR\.dif')" TirvolX100.Patch
expect ".mnu" "$(value 'HKCR\.mnu')" TirvolX100.Map
expect ".dif opens with" "$(value 'HKCR\TirvolX100.Patch\shell\open\command')" "$command"
expect ".mnu opens with" "$(value 'HKCR\TirvolX100.Map\shell\open\command')" "$command"
expect "the icon" "$(value 'HKCR\TirvolX100.Patch\DefaultIcon')" \
  'C:\Program Files\TirvolX100\tirvolx100.exe,0'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TirvolX100'
expect "listed as" "$(value "$uninstall" DisplayName)" TirvolX100
expect "removed by" "$(value "$uninstall" UninstallString)" \
  '"C:\Program Files\TirvolX100\uninstall.exe"'

# The installed window answers; the user's maps are theirs.
version=$(wine "$programs/tirvolx100.exe" --version 2>/dev/null | tr -d '\r')
[[ "$version" == "tirvolx100 "[0-9]* ]] || fail "installed tirvolx100.exe --version: «$version»"
mkdir -p "$maps"
echo "[lmenu]" >"$maps/MINE.mnu"

wine "$programs/uninstall.exe" /S
wineserver -w # the uninstaller runs on from a copy of itself in the temporary folder

[ ! -e "$programs" ] || fail "left in Program Files: $(cd "$programs" && find . | tr '\n' ' ')"
[ ! -e "$entry" ] || fail "the Start-menu entry is left"
expect ".dif after removal" "$(value 'HKCR\.dif')" OtherProgram.Diff
expect ".mnu after removal" "$(value 'HKCR\.mnu')" ""
expect "the patch type after removal" "$(value 'HKCR\TirvolX100.Patch\shell\open\command')" ""
expect "the listing after removal" "$(value "$uninstall" DisplayName)" ""
[ -f "$maps/MINE.mnu" ] || fail "the user's maps were removed"
echo "installed $(echo "$installed" | wc -l) files silently, registered, and removed them all"
