#!/usr/bin/env bash
# The window on Windows as a user drives it: tirvolx100.exe from the folder it is shipped in,
# under wine on a virtual X server with a window manager (openbox), driven by xdotool. Then
# the Linux window with the same keys, and tirvol with the same edits as a script: the three
# patch pairs must be the same bytes.
#
#   real_window.sh STAGE LINUX_TIRVOLX100 LINUX_TIRVOL OUT_DIR
#
# STAGE is the folder of the zip (tirvolx100.exe, its DLLs, the sample map). Each window opens
# the sample image, takes the default language, moves the second item of the key "вниз" up
# with the keypad's "+", renames it (F2) to "Load 2" (typed text stays Latin: xdotool's
# made-up key codes reach wine's keyboard as other letters), asks to quit and is answered
# "Отмена" at the unsaved-changes question, opens the File menu, saves with Ctrl+S into the
# Russian-titled file dialog as window.dif, and quits. OUT_DIR keeps the screenshots of both:
# windows-*.png, linux-*.png.
set -euo pipefail

stage=$(realpath "${1:?stage folder}")
linux_app=$(realpath "${2:?Linux tirvolx100}")
tirvol=$(realpath "${3:?Linux tirvol}")
out=$(realpath -m "${4:?output folder}")
for tool in Xvfb openbox xdotool import wine; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/*.err >&2 2>/dev/null || true
  exit 1
}

# A wine of its own: a fresh registry (no window geometry of an earlier run), no menu entries
# made on the host, no questions about .NET or HTML.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
# The Linux window: settings and maps in folders of the run's own.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
wineboot -i >/dev/null 2>&1 || fail "wineboot"

# The printed version, as from cmd.
version=$(wine "$stage/tirvolx100.exe" --version 2>/dev/null | tr -d '\r')
[[ "$version" == "tirvolx100 "[0-9]* ]] || fail "tirvolx100.exe --version printed «$version»"

shot() { # shot NAME: the whole screen, once what was asked for is drawn
  sleep 1
  import -window root "$out/$1.png"
}
# wait_window NAME_PART: the id of the first window whose title holds it (30 s at most).
wait_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# drive NAME FOLDER COMMAND...: one window's run on FOLDER/x100.bin, its pictures NAME-*.png.
drive() {
  local name=$1 folder=$2
  shift 2
  (cd "$folder" && exec "$@" x100.bin >"$work/$name.out" 2>"$work/$name.err") &
  local app=$!
  pids+=($app)
  local win
  win=$(wait_window 'x100.bin') || fail "$name: no window"
  sleep 2
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key --window "$win" Return # the default language
  sleep 2
  shot "$name-opened"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The second item of the key "вниз": the third key, unfolded, two rows down.
  xdotool mousemove $((X + WIDTH - 60)) $((Y + 40)) click 1
  sleep 0.5
  xdotool key Home Down Down Right Down Down
  sleep 0.5
  xdotool key KP_Add
  sleep 0.5
  xdotool key F2
  sleep 0.8
  xdotool key ctrl+a
  xdotool type --delay 60 'Load 2'
  xdotool key Return
  shot "$name-edited"
  xdotool key ctrl+q
  shot "$name-question"
  xdotool search --name 'x100.bin' >/dev/null || fail "$name: the window closed with unsaved changes"
  xdotool key Escape
  sleep 0.8
  # The File menu, opened with the pointer on its title in the menu bar (the geometry xdotool
  # tells starts below the menu bar, for Qt's windows under wine as under openbox).
  xdotool mousemove $((X + 22)) $((Y - 11)) click 1
  shot "$name-file-menu"
  xdotool key Escape
  sleep 0.5
  xdotool key ctrl+s
  wait_window 'Сохранить патч' >/dev/null || fail "$name: no save dialog titled «Сохранить патч»"
  shot "$name-save-dialog"
  xdotool key ctrl+a
  xdotool type --delay 40 'window.dif'
  xdotool key Return
  for _ in $(seq 100); do [ -f "$folder/window_cancel.dif" ] && break; sleep 0.1; done
  [ -f "$folder/window_cancel.dif" ] || fail "$name: no patch pair written"
  shot "$name-saved"
  xdotool key ctrl+q
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "$name: the window is still open after Ctrl+Q"
  return 0
}

for name in windows linux tirvol; do
  mkdir -p "$work/$name"
  "$tirvol" sample "$work/$name/x100.bin" >/dev/null
done
# Only the shipped folder's map for the Windows window: the image's own is taken away.
rm "$work/windows/"*.mnu
drive windows "$work/windows" wine "$stage/tirvolx100.exe"
drive linux "$work/linux" "$linux_app"
printf 'up m232032\nrename m232032 Load 2\n' >"$work/tirvol/edits.txt"
(cd "$work/tirvol" && "$tirvol" save x100.bin --edits edits.txt -o window.dif >/dev/null) ||
  fail "tirvol save"

for f in window.dif window_cancel.dif; do
  cmp "$work/windows/$f" "$work/tirvol/$f" || fail "$f: the Windows window's differs from tirvol's"
  cmp "$work/linux/$f" "$work/tirvol/$f" || fail "$f: the Linux window's differs from tirvol's"
done
echo "same patch pair from the Windows window, the Linux window and tirvol:" \
  "$(wc -c <"$work/tirvol/window.dif") + $(wc -c <"$work/tirvol/window_cancel.dif") bytes"
