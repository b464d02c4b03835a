#!/usr/bin/env bash
# Maps in the standard places, with the programs in a folder nobody may write to (as /usr/bin
# is): `tirvol analyse` without -o writes the version's map into $XDG_DATA_HOME/tirvolx100/maps
# and says so; the next opening, by tirvol and by the window, finds it there; a map in an
# $XDG_DATA_DIRS folder is found when the user has none; the map beside the image and a
# --map-dir folder come before both. As root the programs run as nobody,
# for whom the folder is really read-only.
#   xdg_maps.sh TIRVOL TIRVOLX100
set -euo pipefail
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$work"

program=$work/program
mkdir -p "$program" "$work/image" "$work/data" "$work/sys/tirvolx100/maps" "$work/home"
cp "$1" "$2" "$program/"
"$program/tirvol" sample "$work/image/demo.bin" > /dev/null
map=$(cd "$work/image" && ls *.mnu)
mv "$work/image/$map" "$work/sample.mnu" # the image's map is nowhere now
chmod 555 "$program"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/image" "$work/data" "$work/home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_user=()
fi
run() {
  "${as_user[@]}" env HOME="$work/home" XDG_DATA_HOME="$work/data" \
    XDG_DATA_DIRS="$work/sys" QT_QPA_PLATFORM=offscreen "$@"
}
user_map=$work/data/tirvolx100/maps/$map

# Nothing anywhere yet: the opening says the map was not found.
run "$program/tirvol" tree "$work/image/demo.bin" > /dev/null 2> "$work/err" || true
grep -q "Файл ресурсов не найден" "$work/err" || fail "a map was found before any was written"

# The analysis writes into the user's folder, not the program's, and says where.
run "$program/tirvol" analyse "$work/image/demo.bin" > "$work/out" 2> "$work/err" ||
  { cat "$work/err"; fail "tirvol analyse"; }
[ -f "$user_map" ] || fail "no map in the user's folder: $(cat "$work/out" "$work/err")"
grep -qF "$user_map" "$work/out" || fail "analyse did not say where: $(cat "$work/out")"
[ "$(ls "$program")" = "$(printf 'tirvol\ntirvolx100')" ] || fail "the program folder changed"

# The next opening finds it, in tirvol and in the window.
run "$program/tirvol" tree "$work/image/demo.bin" --json > "$work/tree.json" 2> "$work/err"
grep -qF "\"mapPath\": \"$user_map\"" "$work/tree.json" ||
  grep -qF "\"mapPath\":\"$user_map\"" "$work/tree.json" || fail "tree did not use $user_map"
run "$program/tirvolx100" --quit-when-loaded "$work/image/demo.bin" 2> "$work/err" ||
  { cat "$work/err"; fail "the window did not load the image"; }
! grep -q "Файл ресурсов не найден" "$work/err" || fail "the window did not find $user_map"

# A system folder's map is found when the user has none; the user's one comes first.
cp "$work/sample.mnu" "$work/sys/tirvolx100/maps/$map"
run "$program/tirvol" tree "$work/image/demo.bin" --json > "$work/tree.json" 2> /dev/null
grep -qF "$user_map" "$work/tree.json" || fail "the system map came before the user's"
rm "$user_map"
run "$program/tirvol" tree "$work/image/demo.bin" --json > "$work/tree.json" 2> /dev/null
grep -qF "$work/sys/tirvolx100/maps/$map" "$work/tree.json" || fail "the system map was not found"

# The map beside the image comes before the user's and the system's.
cp "$work/sample.mnu" "$work/image/$map"
run "$program/tirvol" tree "$work/image/demo.bin" --json > "$work/tree.json" 2> /dev/null
grep -qF "$work/image/$map" "$work/tree.json" || fail "the map beside the image was not first"

# --map-dir is looked in before every other folder.
mkdir "$work/given"
cp "$work/sample.mnu" "$work/given/$map"
run "$program/tirvol" tree "$work/image/demo.bin" --map-dir "$work/given" --json \
  > "$work/tree.json" 2> /dev/null
grep -qF "$work/given/$map" "$work/tree.json" || fail "--map-dir was not looked in first"
echo "xdg maps ok"
