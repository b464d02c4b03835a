#!/usr/bin/env bash
# Stops writes at random moments and checks what they leave: a whole-image save and an apply
# of a big sample image, each run RUNS times with SIGNAL sent after a random part of the time
# a run takes. After each run the output folder must hold no temporary (no hidden file) and
# the target must be the old file or the whole new one; a stopped run ends with 128 + N.
#   kill-loop.sh [TIRVOL] [SIZE_MIB] [RUNS] [SIGNAL]     (defaults: build/release/tirvol 256 40 TERM)
# Prints one line per job: runs, stopped, finished, temporaries left, old, new, wrong.
set -euo pipefail
set -m # job control: the runs started in the background do not ignore SIGINT
tirvol=$(realpath "${1:-build/release/tirvol}")
size_mib=${2:-256}
runs=${3:-40}
signal=${4:-TERM}
number=$(kill -l "$signal")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=$work/s.bin
"$tirvol" sample "$image" --size $((size_mib << 20)) >/dev/null
printf 'rename m231904 Напомнить\n' >"$work/e.txt"
"$tirvol" save "$image" --map-dir "$work" --edits "$work/e.txt" -o "$work/p.dif" >/dev/null
mkdir "$work/out"
target=$work/out/target.bin

run() { # JOB: one run writing $target; called in a subshell, which becomes tirvol itself
  exec >/dev/null 2>&1 # (so that the signal reaches tirvol, not a shell waiting for it)
  case $1 in
  save) exec "$tirvol" save "$image" --map-dir "$work" --edits "$work/e.txt" -o "$target" --force -q ;;
  apply) exec "$tirvol" apply "$image" "$work/p.dif" -o "$target" --force -q ;;
  esac
}

failed=0
for job in save apply; do
  # The whole new file, and how long a run takes: the shortest of three runs without a
  # signal (the first reads a file just written, the later ones what the system holds).
  took_us=
  for _ in 1 2 3; do
    rm -f "$target"
    start=$(date +%s%N)
    (run "$job")
    us=$((($(date +%s%N) - start) / 1000))
    if [ -z "$took_us" ] || [ "$us" -lt "$took_us" ]; then took_us=$us; fi
  done
  mv "$target" "$work/new-$job.bin"
  printf 'old target\n' >"$work/old.bin"
  stopped=0 finished=0 left=0 old=0 new=0 wrong=0
  for ((i = 0; i < runs; i++)); do
    cp "$work/old.bin" "$target"
    run "$job" &
    pid=$!
    # A moment anywhere in the run, a little past its usual end included.
    sleep "$(awk -v t="$took_us" -v r="$RANDOM" 'BEGIN { printf "%.6f", t * 1.3 * r / 32768 / 1e6 }')"
    kill -s "$signal" "$pid" 2>/dev/null || true
    rc=0
    wait "$pid" || rc=$?
    if [ "$rc" = 0 ]; then
      finished=$((finished + 1))
    elif [ "$rc" = $((128 + number)) ]; then
      stopped=$((stopped + 1))
    else
      echo "$job run $i: exit status $rc" >&2
      wrong=$((wrong + 1))
    fi
    hidden=$(find "$work/out" -mindepth 1 -name '.*' | wc -l)
    left=$((left + hidden))
    find "$work/out" -mindepth 1 -name '.*' -delete
    if cmp -s "$target" "$work/old.bin"; then
      old=$((old + 1))
    elif cmp -s "$target" "$work/new-$job.bin"; then
      new=$((new + 1))
    else
      echo "$job run $i: the target is neither the old file nor the whole new one" >&2
      wrong=$((wrong + 1))
    fi
  done
  echo "$job ${size_mib} MiB, SIG$signal: runs $runs, stopped $stopped, finished $finished," \
    "temporaries left $left, old $old, new $new, wrong $wrong (a run takes $((took_us / 1000)) ms)"
  if [ "$left" != 0 ] || [ "$wrong" != 0 ]; then failed=1; fi
done
exit "$failed"
