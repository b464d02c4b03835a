#!/usr/bin/env bash
# Lays out the Windows programs in STAGE as they are shipped (the zip's folder and the
# installer's Program Files folder):
#   tirvol.exe, tirvolx100.exe, qt.conf, README.txt, the sample map,
#   the DLLs the programs and Qt's plugins import, found by walking their import tables,
#   platforms/qwindows.dll, styles/qwindowsvistastyle.dll (the plugins Qt loads on Windows),
#   translations/qtbase_ru.qm (Qt's own dialogs in Russian).
# Nothing else: a DLL that no import table names is not copied.
#
#   stage.sh STAGE QT_PREFIX CXX OBJDUMP STRIP FILE...
# CXX is the cross compiler, which tells where its runtime DLLs lie. FILEs are copied into
# STAGE as they are (the programs, the map, the README); the .exe files among them are walked.
set -euo pipefail
stage=$1 qt=$2 cxx=$3 objdump=$4 strip=$5
shift 5

rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
walk=()
for f in "$@"; do
  cp "$f" "$stage/"
  case "$f" in *.exe) walk+=("$stage/$(basename "$f")") ;; esac
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
walk+=("$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
cp "$qt/translations/qtbase_ru.qm" "$stage/translations/"
# Qt looks for its plugins and translations relative to this file's folder, not to where Qt
# was built.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"

# A DLL of Qt's or of the compiler's runtime; the others are Windows' own.
find_dll() {
  if [ -f "$qt/bin/$1" ]; then
    echo "$qt/bin/$1"
    return
  fi
  local path
  path=$("$cxx" -print-file-name="$1")
  [ "$path" != "$1" ] && [ -f "$path" ] && echo "$path"
}

declare -A seen
while [ ${#walk[@]} -gt 0 ]; do
  file=${walk[0]}
  walk=("${walk[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if path=$(find_dll "$dll"); then
      cp "$path" "$stage/$dll"
      walk+=("$stage/$dll")
    fi
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p' | tr -d '\r')
done

# Qt's Release DLLs and the C++ runtime carry their symbol tables (libstdc++: 23.7 -> 2 MB).
find "$stage" -name '*.dll' -exec "$strip" --strip-unneeded {} +
find "$stage" -name '*.exe' -exec "$strip" --strip-unneeded {} +
