#!/usr/bin/env bash
# The window started where there is no display, as a user over ssh or a script on a server
# would: it says there is no display and that tirvol does the work without one, with status
# 2 (wrong usage), whatever the arguments; Qt's own abort (status 134, "Reinstalling the
# application may fix this problem") never shows. --version and --help still answer.
#   no_display.sh TIRVOLX100 TIRVOL
set -uo pipefail
app=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
"$cli" sample "$work/s.bin" > /dev/null || fail "tirvol sample"
mkdir "$work/empty"

nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$@"; }
check() { # what, status, stderr, the words stderr must hold
  local what=$1 status=$2 err=$3 words=$4
  [ "$status" = 2 ] || fail "$what: status $status: $err"
  grep -qF "$words" <<< "$err" || fail "$what: $err"
  grep -qF "tirvol --help" <<< "$err" || fail "$what does not name tirvol: $err"
  ! grep -qi "reinstall\|plugin" <<< "$err" || fail "$what: Qt's own words: $err"
}
for args in "$work/s.bin" "--bogus" "" "$work/empty" "--screenshot $work/x.png $work/s.bin"; do
  # shellcheck disable=SC2086
  err=$(nodisplay "$app" $args 2>&1 > /dev/null); status=$?
  check "tirvolx100 $args" "$status" "$err" "нет дисплея (не задан DISPLAY)"
done
# A display that is named but has no server behind it (a number no server here holds).
n=$((3000 + RANDOM % 3000))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$n XAUTHORITY=/nonexistent \
  timeout 60 "$app" "$work/s.bin" 2>&1 > /dev/null); status=$?
check "DISPLAY=:$n" "$status" "$err" "дисплей :$n недоступен"

out=$(nodisplay "$app" --version) || fail "--version without a display"
grep -q '^tirvolx100 ' <<< "$out" || fail "--version: $out"
nodisplay "$app" --help | grep -q "Вызов: tirvolx100" || fail "--help without a display"
# A platform that needs no display still starts.
nodisplay env QT_QPA_PLATFORM=offscreen "$app" --quit-when-loaded "$work/s.bin" 2> "$work/err" ||
  { cat "$work/err"; fail "the offscreen platform"; }
echo "no display ok"
