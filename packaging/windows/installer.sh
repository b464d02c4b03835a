#!/usr/bin/env bash
# Makes the installer from the folder stage.sh laid out: every file in it is installed under
# Program Files\TirvolX100 and removed again by the uninstaller, which also removes the
# folders it made when they are left empty (never a file it did not install).
#   installer.sh STAGE ICON VERSION OUTFILE
set -euo pipefail
stage=$(realpath "$1") icon=$(realpath "$2") version=$3 out=$(realpath -m "$4")
here=$(dirname "$(realpath "$0")")
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT

# NSIS names files with backslashes; the folders one by one, the deepest last to be removed.
win() { printf '%s' "${1//\//\\}"; }
{
  echo 'SetOutPath "$INSTDIR"'
  (cd "$stage" && find . -maxdepth 1 -type f | sort) | while read -r f; do
    echo "File \"$stage/${f#./}\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort) | while read -r d; do
    echo "SetOutPath \"\$INSTDIR\\$(win "${d#./}")\""
    (cd "$stage/$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
      echo "File \"$stage/${d#./}/${f#./}\""
    done
  done
} >"$lists/files.nsh"
{
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    echo "Delete \"\$INSTDIR\\$(win "${f#./}")\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    echo "RMDir \"\$INSTDIR\\$(win "${d#./}")\""
  done
} >"$lists/remove.nsh"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$out" -DICON="$icon" \
  -DFILES="$lists/files.nsh" -DREMOVE="$lists/remove.nsh" "$here/tirvolx100.nsi"
