#!/usr/bin/env bash
# The real window under a virtual X server with a window manager (openbox), driven by
# xdotool as a user drives it, photographed with ImageMagick's import:
#  - drags in the key tree given up with Esc, over a place between items, an item, the key
#    and another key, and a drag let go outside the window: afterwards the screen is the
#    very picture it was before (no drop line, no outline, nothing moved);
#  - the popup opened on an item, the tree's edit keys typed into it, then Esc: the same;
#  - the item moved up and down by its keys, the highlight a row up or down with it, each
#    move undone (the very picture before) and redone (the very picture of the move);
#  - the phone preview (F3), a tool window: its hints to the window manager (xprop) ask for a
#    title and a close button only, and with its fixed size nothing may maximise it.
#
#   real_window.sh TIRVOLX100 SAMPLE_WRITER OUT_DIR
#
# While a drag passes over places that refuse it, the key tree shows no drop mark either.
#
# OUT_DIR keeps the pictures: before.png, drag-N-during.png / drag-N-after.png, outside-*.png,
# popup-keys.png, popup-after.png, move-*.png, preview.png.
set -euo pipefail

app=${1:?tirvolx100}
sample=${2:?sample writer}
out=${3:?output folder}
for tool in Xvfb openbox xdotool import compare xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work/app.err" >&2 2>/dev/null || true
  exit 1
}

# The image, and its map where the user's maps are.
maps=$work/data/tirvolx100/maps
mkdir -p "$maps"
"$sample" "$work/x100.bin" "$maps" >/dev/null
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config

display=:$((200 + RANDOM % 300))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$app" "$work/x100.bin" 2>"$work/app.err" &
app_pid=$!
pids+=($app_pid)
win=$(xdotool search --sync --name 'x100.bin' | head -1)
sleep 1.5
xdotool windowactivate --sync "$win"
xdotool key --window "$win" Return # the default language
sleep 1.5

shot() {
  sleep 0.8
  import -window root "$out/$1"
}
same() { # same BEFORE AFTER WHAT [Y]: the pictures equal (but for the rows around Y)
  local diff a=$out/$1 b=$out/$2
  if [ -n "${4:-}" ]; then
    # The dragged row's picture follows the pointer: the band it may cover is left out.
    local band=(-fill black -draw "rectangle 0,$(($4 - row)) 2000,$(($4 + row))")
    convert "$a" "${band[@]}" "$work/a.png"
    convert "$b" "${band[@]}" "$work/b.png"
    a=$work/a.png b=$work/b.png
  fi
  diff=$(compare -metric AE "$a" "$b" null: 2>&1) || true
  [ "$diff" = "0" ] || fail "$3: $diff pixels differ ($out/$1, $out/$2)"
}

# The second item of the key "вниз" selected: the third key, unfolded, two rows down.
eval "$(xdotool getwindowgeometry --shell "$win")"
treeX=$((X + WIDTH - 60))
xdotool mousemove "$treeX" $((Y + 40)) click 1
sleep 0.3
xdotool key Home Down Down Right Down Down
sleep 0.5
shot selected.png

# highlight PICTURE: the top and bottom of the selected row, the longest run of highlight
# pixels down a column of the key tree (the focus frame's edges are single pixels of the same
# colour).
column=$((X + WIDTH - 12))
highlight() {
  convert "$out/$1" -crop "1x${HEIGHT}+${column}+${Y}" +repage -depth 8 txt:- |
    awk -F'[,:() ]+' -v y0="$Y" '
      NR == 1 { next }
      $3 < 90 && $4 > 110 && $5 > 170 {
        if (start == "" || $2 != last + 1) start = $2
        last = $2
        if (last - start > best) { best = last - start; top = start; bottom = last }
      }
      END { if (top != "") print top + y0, bottom + y0 }'
}
read -r top bottom < <(highlight selected.png)
[ -n "$top" ] && [ "$bottom" -gt "$top" ] || fail "no selected row in the key tree"
row=$((bottom - top + 1))
cy=$(((top + bottom) / 2))
rowX=$((X + WIDTH - 130))
# Between the steps the pointer rests in the key tree below its rows: the same hint in the
# status bar, and no tooltip.
rest() { xdotool mousemove "$rowX" $((Y + HEIGHT - 150)); }
rest
shot before.png

# drag TARGET_Y NAME [taken]: pressed on the selected item, carried to TARGET_Y in steps past
# the drag distance (over the item below, which takes it), given up with Esc, let go there.
# Where the place refuses the drop, nothing but the dragged row's picture is drawn meanwhile.
drag() {
  local target=$1 name=$2 taken=${3:-} y
  xdotool mousemove "$rowX" "$cy" mousedown 1
  for y in $((cy + 3)) $((cy + 7)) $((cy + 12)) $((cy + 16)); do
    xdotool mousemove "$rowX" "$y"
    sleep 0.1
  done
  for i in 1 2 3 4; do
    xdotool mousemove "$rowX" $((cy + 16 + (target - cy - 16) * i / 4))
    sleep 0.1
  done
  shot "$name-during.png"
  [ -n "$taken" ] || same before.png "$name-during.png" "dragging over a refusing place, $name" "$target"
  xdotool key Escape
  sleep 0.3
  xdotool mouseup 1
  rest
  shot "$name-after.png"
  same before.png "$name-after.png" "the drag $name given up"
}
drag $((cy - row + row / 2)) drag-1       # just above itself: no move
drag $((cy + row)) drag-2 taken           # on the item below
drag $((cy - 2 * row)) drag-3 taken       # on its key
drag $((cy - 3 * row)) drag-4             # on another key, where nothing may go

# Let go outside the window, over the desktop.
xdotool mousemove "$rowX" "$cy" mousedown 1
for x in $((rowX + 4)) $((rowX + 12)) $((rowX + 40)) $((X + WIDTH + 40)) $((X + WIDTH + 120)); do
  xdotool mousemove "$x" $((cy - row))
  sleep 0.15
done
shot outside-during.png
same before.png outside-during.png "dragging outside the window" $((cy - row))
xdotool mouseup 1
rest
shot outside-after.png
same before.png outside-after.png "the drag let go outside the window"

# The popup on the item; the tree's edit keys typed into it do nothing to the tree.
xdotool mousemove "$rowX" "$cy" click 3
sleep 0.5
xdotool key Delete KP_Add KP_Subtract plus minus F2 ctrl+z
shot popup-keys.png
xdotool key Escape
rest
shot popup-after.png
same before.png popup-after.png "edit keys typed into the popup"

# «+» moves the item above the one before and «-» below the one after: the highlight goes
# with it, a row up or down; Ctrl+Z puts the screen back as it was, Ctrl+Shift+Z redoes.
# moved KEYS PICTURE ROWS: after the keys, the selected row lies ROWS rows from where it was.
moved() {
  local t b
  xdotool key --clearmodifiers "$1"
  rest
  shot "$2"
  read -r t b < <(highlight "$2")
  [ -n "$t" ] && [ $((t - top - $3 * row)) -ge -1 ] && [ $((t - top - $3 * row)) -le 1 ] ||
    fail "after $1 the selected row is at ${t:-none}, not $3 rows from $top ($out/$2)"
}
moved KP_Add move-up.png -1
# What a move leaves on the screen is what the window draws from scratch (resized and back).
xdotool windowsize --sync "$win" $((WIDTH + 40)) "$HEIGHT"
sleep 0.3
xdotool windowsize --sync "$win" "$WIDTH" "$HEIGHT"
rest
shot move-up-redrawn.png
same move-up.png move-up-redrawn.png "the screen after a move up"
moved ctrl+z move-up-undone.png 0
same before.png move-up-undone.png "a move up undone"
moved KP_Subtract move-down.png 1
moved ctrl+z move-down-undone.png 0
same before.png move-down-undone.png "a move down undone"
moved ctrl+shift+z move-down-redone.png 1
same move-down.png move-down-redone.png "a move down redone"
moved ctrl+z move-redo-undone.png 0
same before.png move-redo-undone.png "a move down redone and undone"

# The preview. The flags of _MOTIF_WM_HINTS say which fields hold (1 functions, 2
# decorations); functions: 1 all, 8 minimise, 16 maximise, 32 close; decorations: 1 all,
# 8 title, 32 minimise, 64 maximise. Openbox draws the buttons of its title layout whatever
# the hints say, but lists no maximising among the actions it allows.
xdotool windowactivate --sync "$win" key F3
preview=$(xdotool search --sync --name '^Телефон$' | head -1)
sleep 0.5
read -r mwm functions decorations _ < <(xprop -id "$preview" _MOTIF_WM_HINTS |
  sed -n 's/.*= //p' | tr -d ',')
[ -n "$decorations" ] || fail "the preview gives the window manager no hints"
(((mwm & 3) == 3 && (functions & 25) == 0 && (functions & 32) && (decorations & 97) == 0 &&
  (decorations & 8))) || fail "the preview's hints: $mwm $functions $decorations"
allowed=$(xprop -id "$preview" _NET_WM_ALLOWED_ACTIONS)
[[ $allowed == *_NET_WM_ACTION_CLOSE* && $allowed != *MAXIMIZE* ]] ||
  fail "the preview may be maximised: $allowed"
shot preview.png

# Nothing was changed, so the window closes without a question.
xdotool windowactivate --sync "$win" key ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app_pid" 2>/dev/null || fail "the window did not close: something was changed"
echo "real window ok: $out"
