#!/usr/bin/env bash
# Runs the same tirvol commands with the Linux build and with the Windows build (under wine)
# in two fresh folders laid out alike, and compares what each command printed, its exit
# status and every file in the folder afterwards, byte for byte.
#   compare.sh LINUX_TIRVOL WINDOWS_TIRVOL.exe [WINE]
set -uo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
wine=${3:-wine}
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paths with Cyrillic letters and spaces, relative, so that both builds print the same names.
dir="папка с пробелами"
img="$dir/образ прошивки.bin"
commands=(
  "sample|$img"
  "info|$img|--json|--map-dir|$dir"
  "tree|$img|--map-dir|$dir"
  "texts|$img|--map-dir|$dir"
  "save|$img|--map-dir|$dir|--edits|правки.txt|-o|$dir/патч.dif"
  "save|$img|--map-dir|$dir|--edits|правки.txt|-o|$dir/патч.dif"
  "save|$img|--map-dir|$dir|--edits|правки.txt|-o|$dir/патч.dif|--force"
  "save|$img|--map-dir|$dir|--edits|правки.txt|-o|$dir/весь образ.bin"
  "save|$img|--map-dir|$dir|--edits|второе.txt|-o|$dir/второй.dif"
  "apply|$img|$dir/патч.dif|-o|$dir/применён.bin"
  "apply|$dir/применён.bin|$dir/патч_cancel.dif|-o|$dir/отменён.bin"
  "apply|$img|$dir/патч.dif|-o|$dir/патч.dif|--force"
  "explain|$img|$dir/патч.dif|--map-dir|$dir"
  "map-check|$dir/X100_DEMO_0521.mnu"
  "combine|$dir/патч.dif|$dir/второй.dif|-o|$dir/вместе.dif"
)

run_all() { # TOOL FOLDER [WRAPPER]
  local tool=$1 folder=$2 wrapper=${3:-}
  mkdir -p "$folder/$dir"
  printf 'rename m231904 Напомнить\ntitle kc Мои напоминания\n' >"$folder/правки.txt"
  printf 'up m232064\n' >"$folder/второе.txt"
  local n=0
  for line in "${commands[@]}"; do
    IFS='|' read -r -a args <<<"$line"
    (cd "$folder" && $wrapper "$tool" "${args[@]}" >"../out.$(basename "$folder").$n" \
      2>"../err.$(basename "$folder").$n"; echo $? >"../status.$(basename "$folder").$n")
    n=$((n + 1))
  done
}

run_all "$linux" "$work/linux"
run_all "$windows" "$work/windows" "$wine"

failed=0
for ((n = 0; n < ${#commands[@]}; n++)); do
  for kind in out err status; do
    if ! cmp -s "$work/$kind.linux.$n" "$work/$kind.windows.$n"; then
      echo "различие: ${commands[$n]//|/ } ($kind)"
      diff <(od -c "$work/$kind.linux.$n" | head -20) <(od -c "$work/$kind.windows.$n" | head -20)
      failed=1
    fi
  done
done
if ! diff -r "$work/linux" "$work/windows" >/dev/null; then
  echo "различаются записанные файлы:"
  diff -rq "$work/linux" "$work/windows"
  failed=1
fi
files=$(find "$work/linux" -type f | wc -l)
if [ $failed -eq 0 ]; then
  echo "${#commands[@]} passed, 0 failed ($files files equal)"
else
  echo "0 passed, 1 failed"
fi
exit $failed
