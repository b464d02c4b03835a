#!/usr/bin/env bash
# Start-up cost of the window: open the sample image, confirm the default language, show
# both trees, exit. Reports the CPU time (user + sys) of the tirvolx100 process alone, not
# of the virtual X server, over a few runs. Builds nothing.
#
#   bench/window_startup.sh BUILD_DIR [RUNS]
set -euo pipefail

build=${1:?usage: window_startup.sh BUILD_DIR [RUNS]}
runs=${2:-5}
app="$build/tirvolx100"
[ -x "$app" ] || app="$build/src/gui/tirvolx100"
[[ -x "$app" ]] || { echo "no $app: build the window first" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image="$work/x100.bin"
mapdir=$(dirname "$app") # the window looks for maps named after the version beside itself

# The sample image, and its map where the window finds it.
if [[ -x "$build/tests/gui/tirvolx100_sample" ]]; then
  "$build/tests/gui/tirvolx100_sample" "$image" "$mapdir" >/dev/null
elif [[ -x "$build/tirvol" ]]; then
  "$build/tirvol" sample "$image" >/dev/null
  cp "$work"/*.mnu "$mapdir"/
else
  echo "neither tirvolx100_sample nor tirvol in $build" >&2
  exit 2
fi

if grep -q 'TIRVOL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "note: $build is a sanitizer build; times are not representative" >&2
  export LSAN_OPTIONS="detect_leaks=0"
fi

echo "run  user(s)  sys(s)  total(s)"
total_sum=0
for ((i = 1; i <= runs; i++)); do
  # `times` in the inner shell reports its children: tirvolx100 only.
  out=$(xvfb-run -a bash -c '"$0" --quit-when-loaded "$1" >/dev/null 2>&1 || exit $?; times' \
    "$app" "$image" | tail -n 1)
  read -r user sys <<<"$out"
  to_s() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); printf "%.3f", p[1] * 60 + p[2] }'; }
  u=$(to_s "$user")
  s=$(to_s "$sys")
  t=$(awk -v a="$u" -v b="$s" 'BEGIN { printf "%.3f", a + b }')
  total_sum=$(awk -v a="$total_sum" -v b="$t" 'BEGIN { printf "%.3f", a + b }')
  printf "%3d  %7s  %6s  %8s\n" "$i" "$u" "$s" "$t"
done
awk -v s="$total_sum" -v n="$runs" 'BEGIN { printf "mean total: %.3f s over %d runs\n", s / n, n }'
