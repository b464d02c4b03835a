#!/usr/bin/env bash
# Writes the demonstration image and its map into the build folder and shows it: the window
# when there is one, otherwise the command-line walk-through of the same job.
set -euo pipefail
build=${1:-build/release}
mkdir -p "$build/sample"
image="$build/sample/x100demo.bin"
"$build/tirvol" sample "$image" --force >/dev/null
# The map is found by the version name in the program's directory.
cp "$build"/sample/*.mnu "$build"/

if [ -x "$build/tirvolx100" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/tirvolx100" "$image"
fi
[ -x "$build/tirvolx100" ] && echo "Нет дисплея: показываю работу через tirvol." >&2
echo "== tirvol info $image"
"$build/tirvol" info "$image"
echo
echo "== tirvol texts $image (первые 20)"
"$build/tirvol" texts "$image" > "$build/sample/texts.txt"
head -n 20 "$build/sample/texts.txt"
echo
echo "== tirvol tree $image"
"$build/tirvol" tree "$image"
