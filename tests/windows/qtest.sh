#!/usr/bin/env bash
# Runs a Qt Test program under wine and prints its report: a Windows program's Qt Test writes
# to the debugger channel when standard output is no console, so the report goes to a file.
#   qtest.sh WINE PROGRAM.exe [ARGUMENT...]
set -uo pipefail
wine=$1 program=$2
shift 2
report=$(mktemp --suffix=.txt)
trap 'rm -f "$report"' EXIT
"$wine" "$program" "$@" -o "$report,txt"
status=$?
cat "$report"
exit $status
