#!/usr/bin/env bash
# The README's pictures of the window, taken as a user sees it: the editor on the built-in
# demonstration image under a virtual X server with a window manager (openbox), driven with
# xdotool and photographed with ImageMagick's import.
#
#   scripts/screenshots.sh BUILD_DIR OUT_DIR
#
# Writes OUT_DIR/window-file-menu.png (the File menu open), OUT_DIR/window-unsaved.png (the
# unsaved-changes question), OUT_DIR/window-maximised.png (maximised, preview on top) and
# OUT_DIR/window-texts.png (the texts panel narrowed by its filter).
# The settings of the run live in a temporary folder, so it starts as a first start does.
set -euo pipefail

build=${1:?build folder}
out=${2:?output folder}
app=$build/tirvolx100
sample=$build/tests/gui/tirvolx100_sample
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "нужна программа $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The image and, beside the program where it looks for maps, the map of its version.
"$sample" "$work/x100.bin" "$(dirname "$app")"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Openbox with one key of our own: Super+Up maximises the active window.
cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name></theme>
  <keyboard>
    <keybind key="W-Up"><action name="ToggleMaximize"/></keybind>
  </keyboard>
</openbox_config>
EOF
openbox --config-file "$work/rc.xml" &
pids+=($!)
sleep 1

export XDG_CONFIG_HOME=$work/config
"$app" "$work/x100.bin" &
pids+=($!)
win=$(xdotool search --sync --name 'x100.bin' | head -1)
sleep 1.5
xdotool windowactivate --sync "$win"

shot() {
  sleep 0.8
  import -window root "$out/$1"
  echo "$out/$1"
}

# Choose the language: Enter on the languages list, which has the focus.
xdotool key --window "$win" Return
sleep 1.5
# One edit: the first key's second item down one place (the tree's "-" key).
eval "$(xdotool getwindowgeometry --shell "$win")"
treeX=$((WIDTH * 3 / 4))
xdotool mousemove --window "$win" "$treeX" 60 click 1
sleep 0.3
xdotool key --window "$win" Right Down Down KP_Subtract
sleep 0.5

# The File menu, opened with the mouse on the menu bar.
xdotool mousemove --window "$win" 20 10 click 1
shot window-file-menu.png
xdotool key Escape
sleep 0.3

# The question before closing with unsaved changes; "Отмена" keeps everything.
xdotool key --window "$win" ctrl+q
shot window-unsaved.png
xdotool key Escape
sleep 0.3

# Maximised, with the phone preview (F3) above the window.
xdotool windowactivate --sync "$win"
xdotool key super+Up
sleep 1
xdotool key --window "$win" F3
shot window-maximised.png

# The texts panel (Ctrl+T) beside the trees, narrowed to the texts holding «настр».
xdotool windowactivate --sync "$win"
xdotool key ctrl+t
texts=$(xdotool search --sync --name '^Тексты$' | head -1)
xdotool windowactivate --sync "$texts"
sleep 0.5
xdotool type --delay 80 "настр"
shot window-texts.png
